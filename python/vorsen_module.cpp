// The Python module `vorsen`: records, baseline correction and response
// spectra from the same core calls as the desktop program and vorsen-cli, with
// numpy arrays in and out. Every refusal is a ValueError carrying the text the
// program shows for it; the program has no such text for the array checks that
// only a script can fail, so those have their own.

#include "import/FreeFormatReader.h"
#include "import/RecordFormat.h"
#include "import/RecordImport.h"
#include "measures/FourierSpectrum.h"
#include "measures/GroundMotionParameters.h"
#include "measures/SpectrumIntensity.h"
#include "record/BaselineCorrection.h"
#include "record/Integration.h"
#include "record/Timeserie.h"
#include "spectra/AnalysisSettings.h"
#include "spectra/ConstantDuctility.h"
#include "spectra/DampingAndPeriods.h"
#include "spectra/RotD.h"
#include "spectra/SpectraAnalysis.h"
#include "spectra/SpectraEngine.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

// Gravity of a record made from an array, and the default of every call (cm/s²).
constexpr double DefaultGravity = 980.0;

// The spectra engine of this process, made on first use and shared by every
// call (its threads and buffers are kept between analyses; it serves one call
// at a time). Callers hold the GIL, which keeps this function single-threaded.
// A child made by fork() has none of its parent's threads, so it gets its own
// engine; the parent's copy is left alone (destroying it would wait for
// threads that do not exist in the child).
SpectraEngine& SharedEngine() {
    static SpectraEngine* engine = nullptr;
    static pid_t owner = 0;
    if (engine == nullptr || owner != getpid()) {
        engine = new SpectraEngine(); // lives as long as the process
        owner = getpid();
    }
    return *engine;
}

// A number as its shortest text that reads back to the same bits ("0.05", "inf").
std::string ExactText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

[[noreturn]] void Refuse(const std::string& message) {
    throw py::value_error(message);
}

// `values` as float64 samples: anything numpy holds as integers or reals is
// converted once (float64 C-contiguous arrays are read where they are);
// booleans, complex numbers, text and objects are refused, as are other shapes
// than one dimension, an empty array and values that are not finite numbers.
py::array_t<double> RealArray(const py::handle& values, const std::string& what) {
    // numpy.asarray accepts lists, tuples, scalars and arrays, and hands an existing ndarray back
    // without a copy. A scalar becomes a 0-d array, which the shape check below refuses.
    const py::array array = py::module_::import("numpy").attr("asarray")(values);
    const char kind = array.dtype().kind();
    // numpy dtype kinds: 'f' is float, 'i' signed and 'u' unsigned integer. Booleans ('b'),
    // complex ('c'), text and objects all fail here, before the shape is looked at, so a 2-D array
    // of text is refused for its type, not its shape.
    if (kind != 'f' && kind != 'i' && kind != 'u') {
        Refuse(what + " must hold real numbers, not values of type " +
               py::str(array.dtype()).cast<std::string>());
    }
    // Only exactly one dimension passes: an (N, 1) column is refused with its shape in the message
    // and is never flattened.
    if (array.ndim() != 1) {
        Refuse(what + " must be a one-dimensional array, not one of shape " +
               py::str(array.attr("shape")).cast<std::string>());
    }
    // ensure with forcecast converts integer samples to float64 and makes a C-contiguous copy only
    // when needed. A float64 contiguous array comes back over the same buffer. On a failed
    // conversion ensure returns a null handle instead of raising.
    auto doubles = py::array_t<double, py::array::c_style | py::array::forcecast>::ensure(array);
    if (!doubles) {
        Refuse(what + " cannot be converted to float64");
    }
    // Emptiness is tested after conversion, so np.array([]) (kind 'f', shape (0,)) gets past the
    // dtype and shape checks and is refused here.
    if (doubles.size() == 0) {
        Refuse(what + " is empty");
    }
    const double* data = doubles.data();
    // Every sample is scanned once, and the first NaN or infinity ends the call. For example,
    // [0.1, nan] is refused with "holds a value that is not a finite number: nan at index 1".
    for (py::ssize_t i = 0; i < doubles.size(); ++i) {
        if (!std::isfinite(data[i])) {
            Refuse(what + " holds a value that is not a finite number: " + ExactText(data[i]) +
                   " at index " + std::to_string(i));
        }
    }
    return doubles;
}

// Builds a DOUBLEVECTOR from the checked samples, in their order, for callers that sort, extend or
// test the values after reading them.
DOUBLEVECTOR ReadRealArray(const py::handle& values, const std::string& what) {
    const py::array_t<double> array = RealArray(values, what);
    return DOUBLEVECTOR(array.data(), array.data() + array.size());
}

// The record of an acceleration array (g), not integrated: its samples go
// straight from numpy's memory into the record. `what` names the array in a
// refusal.
std::unique_ptr<TimeHistory> ReadAccelerationRecord(const py::handle& values, double dt,
                                                    std::string name,
                                                    const std::string& what = "acceleration") {
    // All array checks run before the TimeHistory exists, so a refusal leaves no partly built
    // record behind.
    const py::array_t<double> array = RealArray(values, what);
    auto history = std::make_unique<TimeHistory>(std::move(name), dt);
    // Reserving the full count first lets each AddAcceleration below append without reallocating
    // along the way.
    history->GetAcceleration().reserve(static_cast<std::size_t>(array.size()));
    const double* data = array.data();
    for (py::ssize_t i = 0; i < array.size(); ++i) {
        // Samples are taken as given, in g. Nothing is scaled here, and no velocity or
        // displacement is computed.
        history->AddAcceleration(data[i]);
    }
    return history;
}

void CheckTimeStep(double dt) {
    // NaN and infinities fail isfinite; zero and negative steps fail the second test. For example,
    // dt = 0 is refused with "... greater than zero, not 0".
    if (!std::isfinite(dt) || !(dt > 0)) {
        Refuse("dt must be a finite number of seconds greater than zero, not " + ExactText(dt));
    }
}

void CheckGravity(double gravity) {
    // Same rule as for dt, but the message is the program's own fixed text and carries no value.
    if (!std::isfinite(gravity) || !(gravity > 0)) {
        Refuse("Gravitational acceleration must be greater than zero! ");
    }
}

std::string CorrectionName(const TimeHistory& record) {
    // Any stored correction type other than Parabolic reads as "linear". Both callers ask only
    // after Corrected() has returned true.
    return record.GetCorrectionType() == static_cast<std::int32_t>(BaselineCorrection::Parabolic)
               ? "parabolic"
               : "linear";
}

// One record: the core's TimeHistory, shared with every array handed out so
// that an array outlives neither its data nor its record's other series.
struct Record {
    // The history is const and shared. Copying a Record, as pybind11 does on a cast or return by
    // value, shares one TimeHistory, and nothing reached through a Record changes it.
    std::shared_ptr<const TimeHistory> History;
    double Gravity = DefaultGravity; // cm/s²: its integration and its correction

    // A read-only float64 array over `series` of the record, no copy.
    py::array View(const DOUBLEVECTOR& series) const {
        // A heap copy of the shared pointer is handed to the capsule below, adding one reference
        // that lasts exactly as long as the array does.
        auto* owner = new std::shared_ptr<const TimeHistory>(History);
        // numpy keeps an array's base alive while the array or any view of it exists. When the
        // last of them goes, this deleter frees the copy and drops that reference.
        const py::capsule base(owner, [](void* pointer) {
            delete static_cast<std::shared_ptr<const TimeHistory>*>(pointer);
        });
        // One dimension of series.size() float64 values with an 8-byte stride, pointing straight
        // into the record's storage. This holds only while `series` is storage owned by History,
        // which is what the capsule keeps alive.
        py::array array(py::dtype::of<double>(), {static_cast<py::ssize_t>(series.size())},
                        {static_cast<py::ssize_t>(sizeof(double))}, series.data(), base);
        // The array is read-only because its memory is the shared const record: a write would show
        // through every other array and Record over the same history.
        array.attr("flags").attr("writeable") = false;
        return array;
    }
    bool Corrected() const { return History->IsCorrected(); }
};

// A record integrated with `gravity` into velocity and displacement, as an
// import does.
Record IntegratedRecord(std::unique_ptr<TimeHistory> history, double gravity) {
    // Velocity and displacement are filled from the acceleration with the given gravity while the
    // history is still mutable, and the integrated flag is set right after.
    IntegrateRecord(*history, gravity, false);
    history->SetIntegrated(true);
    // From here on the history is reachable only as const. Its gravity is stored beside it, so
    // corrected() and the measure calls reuse the value it was integrated with.
    return Record{std::shared_ptr<const TimeHistory>(std::move(history)), gravity};
}

Record NewRecord(const py::handle& acceleration, double dt, std::string name, double gravity) {
    // dt and gravity are checked before the array is read, so a call with both a bad dt and a bad
    // array reports the dt.
    CheckTimeStep(dt);
    CheckGravity(gravity);
    return IntegratedRecord(ReadAccelerationRecord(acceleration, dt, std::move(name)), gravity);
}

Record Corrected(const Record& record, const std::string& method) {
    // This initial value only gives the variable a value; every branch below either assigns a
    // method or refuses.
    BaselineCorrection choice = BaselineCorrection::Linear;
    if (method == "linear") {
        choice = BaselineCorrection::Linear;
    } else if (method == "parabolic") {
        choice = BaselineCorrection::Parabolic;
    } else {
        // Method names must match exactly: "Linear" or " linear" is refused with the text quoted
        // back.
        Refuse("method takes linear or parabolic, not \"" + method + "\"");
    }
    // The given record is const and stays as it is. A new one is built from its name, dt, the
    // samples GetAcceleration returns and its header info.
    const TimeHistory& from = *record.History;
    std::unique_ptr<TimeHistory> history =
        MakeRecord(from.GetName(), from.GetDt(), from.GetAcceleration(), from.GetInfo());
    // The new record is integrated with the source's gravity before the correction runs, the same
    // two steps IntegratedRecord takes.
    IntegrateRecord(*history, record.Gravity, false);
    history->SetIntegrated(true);
    // Only a Failed outcome is refused, with the program's text; any other outcome yields the
    // corrected record.
    if (ApplyBaselineCorrection(*history, record.Gravity, choice) == BaselineOutcome::Failed) {
        Refuse(BaselineCorrectionFailedText);
    }
    // The result keeps the source's gravity, so MeasureGravity on it accepts exactly the value the
    // source was read or made with.
    return Record{std::shared_ptr<const TimeHistory>(std::move(history)), record.Gravity};
}

py::dict Metadata(const Record& record) {
    const RecordInfo& info = record.History->GetInfo();
    py::dict metadata;
    // An empty format name is reported as "Free Type"; the other header fields pass through
    // unchanged.
    metadata["format"] = info.Format.empty() ? std::string("Free Type") : info.Format;
    metadata["station"] = info.Station;
    metadata["component"] = info.Component;
    metadata["event_time"] = info.EventTime;
    metadata["source_units"] = info.SourceUnits;
    metadata["stated_peak"] = info.StatedPeak;
    return metadata;
}

std::string FormatKeys() {
    // "auto" leads, then each key in the order RecordFormats() yields them, comma-separated. This
    // one string serves both the format refusal in ReadRecords and read_record's docstring, so the
    // two always list the same keys.
    std::string keys = "auto";
    for (const RecordFormat* format : RecordFormats()) {
        keys += ", " + std::string(format->Key());
    }
    return keys;
}

// The records of one file, as vorsen-cli imports them.
std::vector<Record> ReadRecords(const std::string& path, const std::string& format,
                                const std::optional<double>& dt, double scale, int skip,
                                const std::string& delimiter, int column, double gravity) {
    ImportRequest request;
    // The request is marked as coming from the command-line front, so the import treats it as it
    // treats vorsen-cli's.
    request.Front = ImportFront::CommandLine;
    // With "auto" no format is set on the request, and the layout refusal below never applies; the
    // Free Type values still go to the import.
    if (format != "auto") {
        const RecordFormat* chosen = FindRecordFormat(format);
        if (chosen == nullptr) {
            Refuse("format takes " + FormatKeys() + ", not \"" + format + "\"");
        }
        request.Format = chosen->Id();
        // The Free Type values count as given only when they differ from the defaults. So
        // scale=1.0, skip=0, delimiter="comma" and column=1 passed explicitly with a named format
        // are accepted, while skip=2 with any format other than Free Type is refused.
        const bool freeTypeGiven =
            dt.has_value() || scale != 1.0 || skip != 0 || delimiter != "comma" || column != 1;
        if (chosen->Id() != RecordFormatId::FreeType && freeTypeGiven) {
            Refuse("dt, scale, skip, delimiter and column describe a Free Type file; a " +
                   std::string(chosen->Name()) + " file states its own layout");
        }
    }
    // The Free Type parameters are filled on every call, whatever the format. They are checked in
    // argument order, so the first bad one is the one reported.
    FreeTypeParameters& parameters = request.Options.FreeType;
    // Without dt, TimeStep keeps whatever value ImportRequest gives it.
    if (dt) {
        CheckTimeStep(*dt);
        parameters.TimeStep = *dt;
    }
    // Only finiteness is required of scale; zero and negative factors are passed on as they are.
    if (!std::isfinite(scale)) {
        Refuse("scale must be a finite number, not " + ExactText(scale));
    }
    parameters.ScalingFactor = scale;
    // Both bounds are inclusive: 0 and 100 pass, while -1 and 101 are refused with the number in
    // the message.
    if (skip < 0 || skip > 100) {
        Refuse("skip takes a whole number from 0 to 100, not " + std::to_string(skip));
    }
    parameters.LinesToSkip = skip;
    // Columns count from 1, so 1 is the first field of a line; 0 is refused like 101.
    if (column < 1 || column > 100) {
        Refuse("column takes a whole number from 1 to 100, not " + std::to_string(column));
    }
    parameters.AccelerationColumn = column;
    if (delimiter == "comma") {
        parameters.Delimiter = FieldDelimiter::Comma;
    } else if (delimiter == "space") {
        parameters.Delimiter = FieldDelimiter::Space;
    } else {
        Refuse("delimiter takes comma or space, not \"" + delimiter + "\"");
    }
    // Gravity is checked last, after the layout, and goes to the import's options.
    CheckGravity(gravity);
    request.Options.Gravity = gravity;

    // Declared outside the block so the result outlives it, and filled inside so the GIL is held
    // again before Refuse builds a Python exception.
    FileImport import;
    {
        // The import reads only the C++ path string and request, so other Python threads may run
        // while the file is read.
        const py::gil_scoped_release release;
        import = ImportRecordFile(path, request);
    }
    // A non-empty warning refuses the whole file, even when records were read from it.
    if (!import.Warning.empty()) {
        Refuse(import.Warning);
    }
    std::vector<Record> records;
    // Each history is moved out of the import into a shared const record carrying the call's
    // gravity, keeping the file's order.
    for (std::unique_ptr<TimeHistory>& history : import.Records) {
        records.push_back(Record{std::shared_ptr<const TimeHistory>(std::move(history)), gravity});
    }
    return records;
}

Record ReadOneRecord(const std::string& path, const std::string& format,
                     const std::optional<double>& dt, double scale, int skip,
                     const std::string& delimiter, int column, double gravity) {
    std::vector<Record> records =
        ReadRecords(path, format, dt, scale, skip, delimiter, column, gravity);
    // Zero records are refused too, with "holds 0 records ()". A file with three components is
    // refused as "<name> holds 3 records (a, b, c): read them with read_records".
    if (records.size() != 1) {
        std::string names;
        for (const Record& record : records) {
            names += (names.empty() ? "" : ", ") + record.History->GetName();
        }
        Refuse(RecordNameFromPath(path) + " holds " + std::to_string(records.size()) +
               " records (" + names + "): read them with read_records");
    }
    // The single record is moved out, so no further reference to its history is taken.
    return std::move(records.front());
}

// The five spectra of one analysis, damping x period.
struct SpectrumResult {
    // Periods and Damping are 1-D. The five spectra are 2-D, one row per ratio and one column per
    // period, without any period 0 that AnalysisPeriods added.
    py::array Periods;
    py::array Damping;
    py::array SD;
    py::array SV;
    py::array SA;
    py::array PSV;
    py::array PSA;
};

py::array ReadOnly(py::array array) {
    // The results are fresh copies; they are made read-only to match the arrays a Record hands
    // out.
    array.attr("flags").attr("writeable") = false;
    return array;
}

py::array Vector(const DOUBLEVECTOR& values, std::size_t first) {
    // The copy starts at index `first`, which must not exceed values.size(). For example, periods
    // [0, 0.5, 1] with first = 1 give [0.5, 1].
    py::array_t<double> array(static_cast<py::ssize_t>(values.size() - first));
    std::copy(values.begin() + static_cast<std::ptrdiff_t>(first), values.end(),
              array.mutable_data());
    return ReadOnly(std::move(array));
}

template <typename Value>
py::array Table(const std::vector<std::vector<Value>>& curves, std::size_t first) {
    // The column count comes from the front curve, so every curve must have its length. An empty
    // list of curves gives a 0 x 0 array.
    const std::size_t rows = curves.size();
    const std::size_t columns = rows == 0 ? 0 : curves.front().size() - first;
    py::array_t<Value> array({static_cast<py::ssize_t>(rows), static_cast<py::ssize_t>(columns)});
    Value* out = array.mutable_data();
    for (const std::vector<Value>& curve : curves) {
        // Curves are written back to back in row-major order, each after skipping its first
        // `first` entries. With Value = bool, a std::vector<bool> row is copied into a numpy bool
        // array.
        out = std::copy(curve.begin() + static_cast<std::ptrdiff_t>(first), curve.end(), out);
    }
    return ReadOnly(std::move(array));
}

// The analysis settings of a call, checked by the "Analysis Settings" dialog's
// own update; `texts` brings the period grid (the program's by default).
AnalysisSettings CheckedSettings(const std::string& method, double maxDtOverT, double beta,
                                 double gamma, double gravity,
                                 SettingsTexts texts = DefaultSettingsTexts()) {
    // The settings are validated as dialog text, so each number is written with ExactText and
    // parsed with '.' as decimal separator. The parsed value then has the same bits as the
    // caller's double.
    if (method == "exact") {
        texts.Method = SolverMethod::PiecewiseExact;
    } else if (method == "newmark") {
        texts.Method = SolverMethod::Newmark;
    } else {
        Refuse("method takes exact or newmark, not \"" + method + "\"");
    }
    texts.MaxDtOverT = ExactText(maxDtOverT);
    texts.Beta = ExactText(beta);
    texts.Gamma = ExactText(gamma);
    texts.Gravity = ExactText(gravity);
    // Starts from a default AnalysisSettings. The result is a variant holding either the updated
    // settings or a SettingsFailure whose Message is what the dialog would show.
    auto updated = UpdateAnalysisSettings(AnalysisSettings{}, texts, '.');
    if (const SettingsFailure* failure = std::get_if<SettingsFailure>(&updated)) {
        Refuse(failure->Message);
    }
    return std::get<AnalysisSettings>(updated);
}

// The record a call analyses: the Record given (it brings its own dt), or one
// made from an acceleration array in g (`what` in a refusal) and dt, named
// `name`, and integrated with `integrateWith` (cm/s²) when given, as an
// import does.
Record MotionRecord(const py::object& motion, const std::optional<double>& dt,
                    const std::string& what, std::string name,
                    const std::optional<double>& integrateWith = std::nullopt) {
    // A Record carries its own dt, so a dt passed alongside it is refused rather than silently
    // ignored.
    if (py::isinstance<Record>(motion)) {
        if (dt) {
            Refuse("dt is given by the record: pass dt only with an acceleration array");
        }
        // The cast copies the Record, and the copy shares its TimeHistory with the Python object.
        return motion.cast<Record>();
    }
    // An array without dt is refused before the array itself is read.
    if (!dt) {
        Refuse("dt (s) is needed with an acceleration array");
    }
    CheckTimeStep(*dt);
    std::unique_ptr<TimeHistory> history =
        ReadAccelerationRecord(motion, *dt, std::move(name), what);
    // Only the measure calls pass integrateWith; the spectra calls analyse the array unintegrated.
    if (integrateWith) {
        return IntegratedRecord(std::move(history), *integrateWith);
    }
    // An array record that is not integrated still carries DefaultGravity in its Gravity field.
    return Record{std::move(history), DefaultGravity};
}

// Damping ratios: one or a sequence, each less than 1.
DOUBLEVECTOR DampingRatios(const py::object& given) {
    // atleast_1d turns a scalar such as 0.05 into [0.05]; lists and arrays pass to the usual array
    // checks.
    DOUBLEVECTOR ratios =
        ReadRealArray(py::module_::import("numpy").attr("atleast_1d")(given), "damping");
    // Only the upper bound is enforced here, and the values keep the order and repeats they were
    // given with.
    for (const double ratio : ratios) {
        if (ratio >= 1.0) {
            Refuse("Damping Ratio must be less than 1!");
        }
    }
    return ratios;
}

// The periods of an analysis into `periods` (entry 0 = period 0) with the
// damping ratios sorted and deduplicated: the grid of `settings` when none
// are given, else period 0 and those given. Returns the index of the first
// period the result shows (1 when a period 0 was added).
std::size_t AnalysisPeriods(const py::object& given, const AnalysisSettings& settings,
                            DOUBLEVECTOR& ratios, DOUBLEVECTOR& periods) {
    periods.clear();
    // With no periods, PrepareSpectraGrid fills periods from the settings' grid; the frequencies
    // it also fills are dropped. Returning 0 means no column is cut from the result.
    if (given.is_none()) {
        DOUBLEVECTOR frequencies;
        PrepareSpectraGrid(settings, ratios, periods, frequencies);
        return 0;
    }
    // On this path the ratios are sorted and deduplicated here, so [0.05, 0.02, 0.05] becomes
    // [0.02, 0.05] before the periods are read.
    SortAndDeduplicate(ratios);
    const DOUBLEVECTOR values = ReadRealArray(given, "periods");
    // Entry 0 of the analysis is period 0: the one given, or one added and
    // left out of the result.
    std::size_t first = 0;
    // For example, [0.1, 0.2] becomes [0, 0.1, 0.2] with first = 1, while [0, 0.5] is kept as it
    // is with first = 0.
    if (values.front() != 0.0) {
        periods.push_back(0.0);
        first = 1;
    }
    periods.insert(periods.end(), values.begin(), values.end());
    // Checks start at entry 1, so only entry 0 may be 0. The reported index counts in the caller's
    // array: given [0.1, -1], the -1 sits at i = 2 and is reported at index 1. Order among the
    // positive periods is not checked here.
    for (std::size_t i = 1; i < periods.size(); ++i) {
        if (!(periods[i] > 0)) {
            Refuse("periods must be greater than zero (only the first may be 0), not " +
                   ExactText(periods[i]) + " at index " + std::to_string(i - first));
        }
    }
    return first;
}

SpectrumResult ResponseSpectrum(const py::object& motion, const std::optional<double>& dt,
                                const py::object& periodsGiven, const py::object& dampingGiven,
                                const std::string& method, double maxDtOverT, double beta,
                                double gamma, double gravity) {
    // Settings are checked first, so a bad method, beta or gravity is reported before any problem
    // with the array or periods.
    const AnalysisSettings settings = CheckedSettings(method, maxDtOverT, beta, gamma, gravity);
    // The spectra need no velocity or displacement: an array is not integrated.
    const Record record = MotionRecord(motion, dt, "acceleration", "");
    DOUBLEVECTOR ratios = DampingRatios(dampingGiven);
    DOUBLEVECTOR periods;
    const std::size_t first = AnalysisPeriods(periodsGiven, settings, ratios, periods);

    SpectraCurves curves;
    SpectraOutcome outcome;
    // The engine is fetched while the GIL is still held, because SharedEngine relies on the GIL to
    // run single-threaded.
    SpectraEngine& engine = SharedEngine();
    {
        const py::gil_scoped_release release;
        // Every input is a C++ object owned by this frame (the Record holds its history), so the
        // computation touches no Python object while the GIL is released.
        outcome =
            ComputeSpectraCurves(engine, *record.History, settings, ratios, periods, curves, '.');
    }
    // Both an engine refusal and engine messages become a ValueError; when there are several
    // messages, only the first is raised.
    if (outcome.Refusal) {
        Refuse(*outcome.Refusal);
    }
    if (!outcome.Messages.empty()) {
        Refuse(outcome.Messages.front());
    }
    SpectrumResult result;
    // Every output drops the same leading `first` columns, so periods and table columns stay
    // aligned.
    result.Periods = Vector(periods, first);
    result.Damping = Vector(ratios, 0);
    result.SD = Table(curves.SD, first);
    result.SV = Table(curves.SV, first);
    result.SA = Table(curves.SA, first);
    result.PSV = Table(curves.PSV, first);
    result.PSA = Table(curves.PSA, first);
    return result;
}

// The gravity (cm/s²) of a call that measures a record: a Record's own, with
// which its velocity and displacement were integrated (a different one given
// is refused), or for an array the one given, 980 when none.
double MeasureGravity(const py::object& motion, const std::optional<double>& given) {
    if (py::isinstance<Record>(motion)) {
        // The record's velocity and displacement were integrated with this value, so only an
        // identical gravity may be passed. The comparison is exact: for a record made with 981,
        // gravity=980 is refused, while 981 or None returns 981.
        const double own = motion.cast<const Record&>().Gravity;
        if (given && *given != own) {
            Refuse("gravity is the record's (" + ExactText(own) +
                   " cm/s^2, its velocity and displacement were integrated with it): pass "
                   "gravity only with an acceleration array, or read the record with it");
        }
        return own;
    }
    // For an array, the given gravity (or 980) is checked here; a Record's gravity was checked
    // when it was made.
    const double gravity = given.value_or(DefaultGravity);
    CheckGravity(gravity);
    return gravity;
}

GroundMotionParameters GroundMotion(const py::object& motion, const std::optional<double>& dt,
                                    double bracketThreshold,
                                    const std::optional<double>& gravityGiven,
                                    const std::string& method, double maxDtOverT, double beta,
                                    double gamma, double minPeriod, double maxPeriod,
                                    double periodStep) {
    // Gravity is settled first because it enters both the settings text and the integration of an
    // array.
    const double gravity = MeasureGravity(motion, gravityGiven);
    // The spectrum intensity and the predominant period come from the 5 %
    // oscillators of these settings, vorsen-cli gm's.
    SettingsTexts grid = DefaultSettingsTexts();
    // Only the period-grid texts of the defaults are replaced; every other default stays as
    // DefaultSettingsTexts gives it.
    grid.MinPeriod = ExactText(minPeriod);
    grid.MaxPeriod = ExactText(maxPeriod);
    grid.PeriodStep = ExactText(periodStep);
    const AnalysisSettings settings =
        CheckedSettings(method, maxDtOverT, beta, gamma, gravity, grid);
    // The settings must suit an analysis at SpectrumIntensityDamping alone, the single damping the
    // intensity and the predominant period use.
    if (std::optional<std::string> refusal =
            CheckSpectraInputs(settings, {SpectrumIntensityDamping})) {
        Refuse(*refusal);
    }
    // Only the bracket threshold departs from the default measure settings, and the whole set is
    // checked before any record is built.
    GroundMotionSettings measures;
    measures.BracketThreshold = bracketThreshold;
    if (std::optional<std::string> refusal = CheckGroundMotionSettings(measures)) {
        Refuse(*refusal);
    }
    // An array is integrated with the settled gravity because the measures read velocity and
    // displacement; a Record is used as it is.
    const Record record = MotionRecord(motion, dt, "acceleration", "acceleration", gravity);

    GroundMotionAnalysis analysis;
    SpectraEngine& engine = SharedEngine();
    {
        const py::gil_scoped_release release;
        // Only the record, settings and measure settings are read, and the GIL is back before any
        // refusal is raised.
        analysis = AnalyzeGroundMotion(engine, *record.History, settings, measures);
    }
    if (analysis.Refusal) {
        Refuse(*analysis.Refusal);
    }
    return std::move(analysis.Parameters);
}

// The Fourier amplitude spectrum of one record, 1-D arrays over frequency.
struct FourierResult {
    py::array Frequencies;
    py::array Amplitudes;
    py::array Smoothed;
};

FourierResult Fourier(const py::object& motion, const std::optional<double>& dt, double smoothingB,
                      const std::optional<double>& gravityGiven) {
    // Gravity is settled before the smoothing check, so a gravity that differs from a Record's is
    // reported first.
    const double gravity = MeasureGravity(motion, gravityGiven);
    GroundMotionSettings measures;
    // Only the smoothing bandwidth departs from the default measure settings, and it is checked
    // before the record is built.
    measures.SmoothingB = smoothingB;
    if (std::optional<std::string> refusal = CheckGroundMotionSettings(measures)) {
        Refuse(*refusal);
    }
    // The array is integrated with the same gravity the spectrum is then computed with, so the
    // record and the analysis agree.
    const Record record = MotionRecord(motion, dt, "acceleration", "acceleration", gravity);

    FourierSpectrumAnalysis analysis;
    {
        const py::gil_scoped_release release;
        analysis = AnalyzeFourierSpectrum(*record.History, gravity, measures);
    }
    if (analysis.Refusal) {
        Refuse(*analysis.Refusal);
    }
    FourierResult result;
    // Three 1-D copies from index 0: a Fourier spectrum has no added period to cut.
    result.Frequencies = Vector(analysis.Spectrum.Frequencies, 0);
    result.Amplitudes = Vector(analysis.Spectrum.Amplitudes, 0);
    result.Smoothed = Vector(analysis.Spectrum.Smoothed, 0);
    return result;
}

// The RotD spectra of a pair, damping x period.
struct RotDResult {
    py::array Periods;
    py::array Damping;
    py::array RotD50PSA;
    py::array RotD100PSA;
    py::array RotD50SD;
    py::array RotD100SD;
    py::array RotD100Angle;
    std::optional<std::string> Extension;
};

RotDResult RotD(const py::object& first, const py::object& second, const std::optional<double>& dt,
                const py::object& periodsGiven, const py::object& dampingGiven,
                const std::string& method, double maxDtOverT, double beta, double gamma,
                double gravity) {
    // One settings object and one dt argument serve both components; with arrays, that dt is
    // applied to each.
    const AnalysisSettings settings = CheckedSettings(method, maxDtOverT, beta, gamma, gravity);
    // "h1" and "h2" name each array in refusals and as its record's name; neither array is
    // integrated.
    const Record h1 = MotionRecord(first, dt, "h1", "h1");
    const Record h2 = MotionRecord(second, dt, "h2", "h2");
    DOUBLEVECTOR ratios = DampingRatios(dampingGiven);
    DOUBLEVECTOR periods;
    // A single set of ratios and periods is prepared for the pair, so both components are analysed
    // on the same grid.
    const std::size_t firstPeriod = AnalysisPeriods(periodsGiven, settings, ratios, periods);

    RotDCurves curves;
    RotDOutcome outcome;
    {
        const py::gil_scoped_release release;
        // No shared engine is used here; ComputeRotDCurves gets the two histories, the settings
        // and the buffers, and the GIL is released around it.
        outcome =
            ComputeRotDCurves(*h1.History, *h2.History, settings, ratios, periods, curves, 0, '.');
    }
    if (outcome.Refusal) {
        Refuse(*outcome.Refusal);
    }
    RotDResult result;
    result.Periods = Vector(periods, firstPeriod);
    result.Damping = Vector(ratios, 0);
    result.RotD50PSA = Table(curves.RotD50PSA, firstPeriod);
    result.RotD100PSA = Table(curves.RotD100PSA, firstPeriod);
    result.RotD50SD = Table(curves.RotD50SD, firstPeriod);
    result.RotD100SD = Table(curves.RotD100SD, firstPeriod);
    result.RotD100Angle = Table(curves.RotD100Angle, firstPeriod);
    // Extension is present only when the core reports one; the extended property reads its
    // presence.
    result.Extension = std::move(outcome.Extension);
    return result;
}

// The constant-ductility spectra of one record, ductility x period.
struct DuctilityResult {
    py::array Periods;
    py::array Ductility;
    double Damping = 0;
    double PostYieldRatio = 0;
    py::array Acceleration;
    py::array Velocity;
    py::array Displacement;
    py::array YieldAcceleration;
    py::array ReductionFactor;
    py::array AchievedDuctility;
    py::array Failed;
    std::vector<std::string> Messages;
};

DuctilityResult ConstantDuctility(const py::object& motion, const std::optional<double>& dt,
                                  const py::object& periodsGiven, const py::object& ductilityGiven,
                                  const py::object& dampingGiven, double postYieldRatio,
                                  double maxDtOverT, double gravity) {
    // The oscillator is always integrated by average acceleration: no method.
    const AnalysisSettings settings = CheckedSettings("exact", maxDtOverT, 0.25, 0.5, gravity);
    // The spectra need no velocity or displacement, so an array is not integrated and its record
    // name stays empty.
    const Record record = MotionRecord(motion, dt, "acceleration", "");
    DOUBLEVECTOR ratios = DampingRatios(dampingGiven);
    // The count is taken before any deduplication, so [0.05, 0.05] is refused as 2 values.
    if (ratios.size() != 1) {
        Refuse("damping takes one value for constant-ductility spectra, not " +
               std::to_string(ratios.size()));
    }
    // As the ductility fields are read: ascending, repeats dropped.
    DOUBLEVECTOR ductilities =
        ReadRealArray(py::module_::import("numpy").attr("atleast_1d")(ductilityGiven), "ductility");
    // Sorting and dropping repeats before the check means [4, 2, 4] reaches CheckDuctilityInputs
    // as [2, 4].
    std::sort(ductilities.begin(), ductilities.end());
    ductilities.erase(std::unique(ductilities.begin(), ductilities.end()), ductilities.end());
    if (std::optional<std::string> refusal = CheckDuctilityInputs(ductilities, postYieldRatio)) {
        Refuse(*refusal);
    }
    DOUBLEVECTOR periods;
    // With a single ratio, the sort in AnalysisPeriods leaves it unchanged.
    const std::size_t first = AnalysisPeriods(periodsGiven, settings, ratios, periods);

    DuctilityRequest request;
    // The one damping ratio, the sorted ductilities and the post-yield ratio make up the whole
    // request; settings and periods are passed beside it.
    request.DampingRatio = ratios.front();
    request.Ductilities = ductilities;
    request.PostYieldRatio = postYieldRatio;
    ConstantDuctilitySpectra spectra;
    DuctilityOutcome outcome;
    {
        const py::gil_scoped_release release;
        outcome = ComputeConstantDuctilitySpectra(*record.History, settings, request, periods,
                                                  spectra, '.');
    }
    if (outcome.Refusal) {
        Refuse(*outcome.Refusal);
    }
    // A point without a strength has no values: NaN, and failed.
    const double none = std::numeric_limits<double>::quiet_NaN();
    // There is one row per entry of spectra.Points, each holding one point per analysis period,
    // including any added period 0 that Table cuts off.
    const std::size_t rows = spectra.Points.size();
    std::vector<DOUBLEVECTOR> acceleration(rows), velocity(rows), displacement(rows),
        yieldAcceleration(rows), reduction(rows), achieved(rows);
    std::vector<std::vector<bool>> failed(rows);
    for (std::size_t t = 0; t < rows; ++t) {
        for (const DuctilityPoint& point : spectra.Points[t]) {
            // A point that was not computed gets NaN in all six value tables and true in failed,
            // so NaN cells and failed cells always coincide.
            const bool computed = point.Computed;
            acceleration[t].push_back(computed ? point.Acceleration : none);
            velocity[t].push_back(computed ? point.Velocity : none);
            displacement[t].push_back(computed ? point.Displacement : none);
            yieldAcceleration[t].push_back(computed ? point.YieldAcceleration : none);
            reduction[t].push_back(computed ? point.ReductionFactor : none);
            achieved[t].push_back(computed ? point.Ductility : none);
            failed[t].push_back(!computed);
        }
    }
    DuctilityResult result;
    result.Periods = Vector(periods, first);
    // Ductilities, damping and post-yield ratio are reported as the core's spectra hold them, not
    // as given.
    result.Ductility = Vector(spectra.Ductilities, 0);
    result.Damping = spectra.DampingRatio;
    result.PostYieldRatio = spectra.PostYieldRatio;
    result.Acceleration = Table(acceleration, first);
    result.Velocity = Table(velocity, first);
    result.Displacement = Table(displacement, first);
    result.YieldAcceleration = Table(yieldAcceleration, first);
    result.ReductionFactor = Table(reduction, first);
    result.AchievedDuctility = Table(achieved, first);
    // Table<bool> turns the failure flags into a numpy bool array with the same shape as the value
    // tables.
    result.Failed = Table(failed, first);
    result.Messages = std::move(outcome.Messages);
    return result;
}

} // namespace

PYBIND11_MODULE(vorsen, module) {
    module.doc() = "VORSEN's response spectra of ground-motion records, from numpy.\n\n"
                   "read_record / read_records read a record file (PEER NGA, K-NET, COSMOS, ESM,\n"
                   "SMC, GeoNet or a column of numbers); Record(acceleration, dt) makes one from\n"
                   "an array; record.corrected('linear' | 'parabolic') removes a baseline drift;\n"
                   "response_spectrum(...) computes SD, SV, SA, PSV and PSA on VORSEN's engine,\n"
                   "with the bits of vorsen-cli's _RS.csv before rounding;\n"
                   "ground_motion_parameters, fourier_spectrum, rotd and constant_ductility\n"
                   "give those of _GM.csv, _FAS.csv, _RotD.csv and _CD.csv.\n\n"
                   "Units: acceleration in g, velocity in cm/s, displacement in cm, time in s,\n"
                   "gravity in cm/s^2. Bad input raises ValueError with the program's message.";
    // VORSEN_VERSION must be defined when this module is compiled; its value is exposed as it is.
    module.attr("__version__") = VORSEN_VERSION;

    // Python creates Records only through NewRecord, corrected() and the readers, and every one
    // holds a shared const history.
    py::class_<Record>(module, "Record",
                       "One ground-motion record: acceleration samples (g) at a constant time\n"
                       "step, with the velocity and displacement integrated from them.")
        .def(py::init(&NewRecord), py::arg("acceleration"), py::arg("dt"), py::arg("name") = "",
             py::kw_only(), py::arg("gravity") = DefaultGravity,
             "A record from a 1-D array of accelerations in g (converted once to float64)\n"
             "at time step dt (s); velocity and displacement are integrated with gravity\n"
             "(cm/s^2).")
        .def_property_readonly(
            "name", [](const Record& r) { return r.History->GetName(); },
            "The file name with its extension (no folder), or the name given.")
        .def_property_readonly(
            "dt", [](const Record& r) { return r.History->GetDt(); }, "Time step (s).")
        .def_property_readonly(
            "acceleration",
            [](const Record& r) { return r.View(r.History->GetAccelerationSeries(r.Corrected())); },
            "Acceleration (g), read-only; the corrected one on a corrected record.")
        .def_property_readonly(
            "velocity",
            [](const Record& r) {
                // A corrected record shows its corrected velocity. The View keeps the history
                // alive for as long as the array lives.
                return r.View(r.Corrected() ? r.History->GetCorrectedVelocity()
                                            : r.History->GetVelocity());
            },
            "Velocity (cm/s), read-only.")
        .def_property_readonly(
            "displacement",
            [](const Record& r) {
                // Same choice for displacement: corrected series on a corrected record, the
                // integrated one otherwise.
                return r.View(r.Corrected() ? r.History->GetCorrectedDisplacement()
                                            : r.History->GetDisplacement());
            },
            "Displacement (cm), read-only.")
        .def_property_readonly(
            "baseline",
            [](const Record& r) -> py::object {
                // An uncorrected record reports None, so CorrectionName is reached only on
                // corrected ones.
                if (!r.Corrected()) {
                    return py::none();
                }
                return py::str(CorrectionName(*r.History));
            },
            "None, or 'linear' / 'parabolic' for a record made by corrected().")
        .def_property_readonly(
            "gravity", [](const Record& r) { return r.Gravity; },
            "Gravity (cm/s^2) of the integration and of corrected().")
        .def_property_readonly("metadata", &Metadata,
                               "What the file's header says: format, station, component,\n"
                               "event_time, source_units, stated_peak ('' when not stated).")
        .def("corrected", &Corrected, py::arg("method"),
             "A new record whose acceleration, velocity and displacement are baseline\n"
             "corrected: 'linear' (velocity brought to zero at the end, displacement\n"
             "kept small, rescaled to the peak acceleration) or 'parabolic' (a quadratic\n"
             "baseline fitted to the velocity). Its spectra use the corrected acceleration\n"
             "(the zero-period SA stays the uncorrected peak, as in the report).")
        .def("__len__", [](const Record& r) { return r.History->GetAcceleration().size(); })
        .def("__repr__", [](const Record& r) {
            // ExactText prints dt in its shortest exact form, so 0.005 appears as 0.005 and not as
            // a padded fixed-width number.
            std::string text = "<vorsen.Record '" + r.History->GetName() +
                               "': " + std::to_string(r.History->Count()) + " samples, dt " +
                               ExactText(r.History->GetDt()) + " s";
            if (r.Corrected()) {
                text += ", " + CorrectionName(*r.History) + " baseline";
            }
            return text + ">";
        });

    // The docstring is assembled when the module is imported, so it lists the same format keys
    // FormatKeys gives in refusals.
    module.def("read_record", &ReadOneRecord, py::arg("path"), py::arg("format") = "auto",
               py::arg("dt") = py::none(), py::arg("scale") = 1.0, py::arg("skip") = 0,
               py::arg("delimiter") = "comma", py::arg("column") = 1,
               py::arg("gravity") = DefaultGravity,
               ("Reads the record of a file, as vorsen-cli does. format: one of\n" + FormatKeys() +
                ";\nauto detects a standard format from the "
                "header and reads anything else as Free Type. A Free Type file is described\n"
                "by dt (s, default 0.01), scale (file value x scale = g), skip (header lines,\n"
                "0..100), delimiter ('comma' or 'space') and column (1..100). Samples in\n"
                "cm/s^2 or mm/s^2 become g by gravity (cm/s^2). A file with several\n"
                "components is refused: read_records gives them all.")
                   .c_str());
    // Same parameters and defaults as read_record, returning every record of the file instead of
    // refusing several.
    module.def("read_records", &ReadRecords, py::arg("path"), py::arg("format") = "auto",
               py::arg("dt") = py::none(), py::arg("scale") = 1.0, py::arg("skip") = 0,
               py::arg("delimiter") = "comma", py::arg("column") = 1,
               py::arg("gravity") = DefaultGravity,
               "read_record for files that hold several components (GeoNet, COSMOS):\n"
               "one record per component, in the file's order.");

    py::class_<SpectrumResult>(module, "SpectrumResult",
                               "The spectra of one analysis. periods (s) and damping (ratios,\n"
                               "ascending) are 1-D; sd (cm), sv (cm/s), sa (g), psv (cm/s) and\n"
                               "psa (g) are 2-D, one row per damping ratio, one column per period.")
        .def_readonly("periods", &SpectrumResult::Periods, "Periods (s).")
        .def_readonly("damping", &SpectrumResult::Damping, "Damping ratios, ascending, unique.")
        .def_readonly("sd", &SpectrumResult::SD, "Spectral displacement (cm).")
        .def_readonly("sv", &SpectrumResult::SV, "Spectral relative velocity (cm/s).")
        .def_readonly("sa", &SpectrumResult::SA, "Spectral absolute acceleration (g).")
        .def_readonly("psv", &SpectrumResult::PSV, "Pseudo-velocity omega * SD (cm/s).")
        .def_readonly("psa", &SpectrumResult::PSA, "Pseudo-acceleration omega^2 * SD / g (g).")
        .def("__repr__", [](const SpectrumResult& r) {
            // For a 1-D array, size() is its length, so these are the ratio and period counts.
            return "<vorsen.SpectrumResult: " + std::to_string(r.Damping.size()) +
                   " damping ratios x " + std::to_string(r.Periods.size()) + " periods>";
        });

    // gravity is not keyword-only here, so callers passing arguments positionally must keep this
    // order.
    module.def("response_spectrum", &ResponseSpectrum, py::arg("acceleration_or_record"),
               py::arg("dt") = py::none(), py::arg("periods") = py::none(),
               py::arg("damping") = 0.05, py::arg("method") = "exact",
               py::arg("max_dt_over_t") = 0.02, py::arg("beta") = 0.25, py::arg("gamma") = 0.5,
               py::arg("gravity") = DefaultGravity,
               "The response spectra of a Record (its corrected acceleration when corrected)\n"
               "or of a 1-D acceleration array in g with its time step dt (s).\n"
               "periods: oscillator periods (s); None gives the program's grid 0, 0.02, 0.04,\n"
               "... 6 s. A first period of 0 gives the zero-period values (SD = SV = PSV = 0,\n"
               "SA = PSA = the record's peak acceleration), as in the report.\n"
               "damping: a ratio (0.05 = 5 %) or a sequence of them; sorted, duplicates dropped.\n"
               "method: 'exact' (piecewise exact) or 'newmark' (with beta and gamma).\n"
               "max_dt_over_t: largest integration sub-step / period. gravity: cm/s^2.\n"
               "The engine's threads run with the GIL released.");

    py::class_<GroundMotionParameters>(
        module, "GroundMotionParameters",
        "The ground-motion parameters of one record, as in vorsen-cli's _GM.csv; None\n"
        "where the record leaves a value undefined (notes says why).")
        .def_readonly("pga", &GroundMotionParameters::PGA, "Peak ground acceleration (g).")
        .def_readonly("time_of_pga", &GroundMotionParameters::TimeOfPGA, "Time of the PGA (s).")
        .def_readonly("pgv", &GroundMotionParameters::PGV, "Peak ground velocity (cm/s).")
        .def_readonly("time_of_pgv", &GroundMotionParameters::TimeOfPGV, "Time of the PGV (s).")
        .def_readonly("pgd", &GroundMotionParameters::PGD, "Peak ground displacement (cm).")
        .def_readonly("time_of_pgd", &GroundMotionParameters::TimeOfPGD, "Time of the PGD (s).")
        .def_readonly("arias_intensity", &GroundMotionParameters::AriasIntensity,
                      "Arias intensity pi / (2 g) * integral of a^2 dt (m/s).")
        .def_readonly("d5_75", &GroundMotionParameters::D5_75,
                      "Significant duration between 5 % and 75 % of the Arias intensity (s);\n"
                      "None without energy.")
        .def_readonly("d5_95", &GroundMotionParameters::D5_95,
                      "Significant duration between 5 % and 95 % (s); None without energy.")
        .def_readonly("cav", &GroundMotionParameters::CAV, "Cumulative absolute velocity (cm/s).")
        .def_readonly("cav5", &GroundMotionParameters::CAV5,
                      "CAV of the samples of at least 5 cm/s^2 (cm/s).")
        .def_readonly("bracketed_duration", &GroundMotionParameters::BracketedDuration,
                      "From the first to the last sample reaching the threshold (s).")
        .def_readonly("rms_acceleration", &GroundMotionParameters::RmsAcceleration,
                      "RMS acceleration over D5-95 (g); None without energy.")
        .def_readonly("spectrum_intensity", &GroundMotionParameters::SpectrumIntensity,
                      "Housner spectrum intensity: 5 % PSV integrated over 0.1 ... 2.5 s (cm).")
        .def_readonly("predominant_period", &GroundMotionParameters::PredominantPeriod,
                      "Period of the largest 5 % PSA of the period grid (s); None when all\n"
                      "are 0.")
        .def_readonly("mean_period", &GroundMotionParameters::MeanPeriod,
                      "Mean period of the Fourier amplitudes within 0.25 ... 20 Hz (s); None\n"
                      "without amplitude there.")
        .def_property_readonly(
            "husid", [](const GroundMotionParameters& p) { return Vector(p.Husid, 0); },
            "The Husid function, one value per sample from 0 to 1 (empty without energy).")
        .def_readonly("notes", &GroundMotionParameters::Notes,
                      "Why values are None, as vorsen-cli gm prints it.")
        .def(
            "rows",
            [](const GroundMotionParameters& p) {
                // Each GroundMotionRow becomes a (name, value, unit) tuple; pybind11 converts an
                // empty optional value to None.
                std::vector<std::tuple<std::string, std::optional<double>, std::string>> rows;
                for (const GroundMotionRow& row : GroundMotionRows(p)) {
                    rows.emplace_back(row.Name, row.Value, row.Unit);
                }
                return rows;
            },
            "The sixteen (name, value, unit) rows of the _GM.csv report, in its order.")
        .def("__repr__", [](const GroundMotionParameters& p) {
            // ExactText prints each value in its shortest exact form, and infinities as "inf".
            return "<vorsen.GroundMotionParameters: PGA " + ExactText(p.PGA) + " g, PGV " +
                   ExactText(p.PGV) + " cm/s, Arias " + ExactText(p.AriasIntensity) + " m/s>";
        });

    // Everything after gravity is keyword-only, so the spectra settings and the period grid cannot
    // be passed by position.
    module.def("ground_motion_parameters", &GroundMotion, py::arg("acceleration_or_record"),
               py::arg("dt") = py::none(), py::arg("bracket_threshold") = 0.05,
               py::arg("gravity") = py::none(), py::kw_only(), py::arg("method") = "exact",
               py::arg("max_dt_over_t") = 0.02, py::arg("beta") = 0.25, py::arg("gamma") = 0.5,
               py::arg("min_period") = 0.02, py::arg("max_period") = 6.0,
               py::arg("period_step") = 0.02,
               "The ground-motion parameters of a Record (its corrected series when\n"
               "corrected) or of a 1-D acceleration array in g with its time step dt (s), as\n"
               "vorsen-cli gm computes them. bracket_threshold: g. gravity (cm/s^2): an\n"
               "array's (980 when None); a Record's is the one it was read or made with.\n"
               "The spectrum intensity and the predominant period come from 5 % oscillators\n"
               "with method, max_dt_over_t, beta and gamma as in response_spectrum, the\n"
               "predominant period from the grid min_period, min_period + period_step, ...\n"
               "max_period (s). The engine runs with the GIL released.");

    py::class_<FourierResult>(module, "FourierSpectrum",
                              "The Fourier amplitude spectrum of one record, 1-D arrays over\n"
                              "frequency, as in vorsen-cli's _FAS.csv.")
        .def_readonly("frequencies", &FourierResult::Frequencies,
                      "f_k = k / (L dt), k = 1 ... L/2, L the length zero-padded to a power of\n"
                      "two (Hz).")
        .def_readonly("amplitudes", &FourierResult::Amplitudes, "|X_k| dt (cm/s).")
        .def_readonly("smoothed", &FourierResult::Smoothed,
                      "Konno-Ohmachi smoothed amplitudes (cm/s).")
        .def("__repr__", [](const FourierResult& r) {
            // Frequencies is 1-D, so size() is the number of frequencies.
            return "<vorsen.FourierSpectrum: " + std::to_string(r.Frequencies.size()) +
                   " frequencies>";
        });

    // smoothing_b goes through CheckGroundMotionSettings in Fourier before any record is built.
    module.def("fourier_spectrum", &Fourier, py::arg("acceleration_or_record"),
               py::arg("dt") = py::none(), py::arg("smoothing_b") = 40.0,
               py::arg("gravity") = py::none(),
               "The Fourier amplitude spectrum of a Record (its corrected acceleration when\n"
               "corrected) or of a 1-D acceleration array in g with its time step dt (s), as\n"
               "vorsen-cli fas computes it: the acceleration in cm/s^2 zero-padded to a\n"
               "power of two, and its Konno-Ohmachi smoothing with bandwidth smoothing_b\n"
               "(0 < b <= 1000). gravity as in ground_motion_parameters. Fewer than two\n"
               "samples give empty arrays.");

    py::class_<RotDResult>(module, "RotDResult",
                           "The RotD spectra of a pair of horizontal components. periods (s)\n"
                           "and damping (ratios, ascending) are 1-D; the rest is 2-D, one row\n"
                           "per damping ratio, one column per period.")
        .def_readonly("periods", &RotDResult::Periods, "Periods (s).")
        .def_readonly("damping", &RotDResult::Damping, "Damping ratios, ascending, unique.")
        .def_readonly("rotd50_psa", &RotDResult::RotD50PSA,
                      "Median over the angles 0 ... 179 degrees of the rotated PSA (g).")
        .def_readonly("rotd100_psa", &RotDResult::RotD100PSA,
                      "Largest rotated PSA (g); at period 0 the rotated peak ground\n"
                      "acceleration.")
        .def_readonly("rotd50_sd", &RotDResult::RotD50SD, "RotD50 displacement (cm).")
        .def_readonly("rotd100_sd", &RotDResult::RotD100SD, "RotD100 displacement (cm).")
        .def_readonly("rotd100_angle", &RotDResult::RotD100Angle,
                      "First angle of the RotD100 (whole degrees, integers).")
        .def_property_readonly(
            "extended", [](const RotDResult& r) { return r.Extension.has_value(); },
            "True when the shorter record was extended with zeros.")
        .def_readonly("extension", &RotDResult::Extension,
                      "None, or which record was extended and how, as the report says.")
        .def("__repr__", [](const RotDResult& r) {
            // The counts come from the 1-D periods and damping arrays, after any added period 0
            // has been cut.
            return "<vorsen.RotDResult: " + std::to_string(r.Damping.size()) +
                   " damping ratios x " + std::to_string(r.Periods.size()) + " periods>";
        });

    module.def("rotd", &RotD, py::arg("h1"), py::arg("h2"), py::arg("dt") = py::none(),
               py::arg("periods") = py::none(), py::arg("damping") = 0.05,
               py::arg("method") = "exact", py::arg("max_dt_over_t") = 0.02, py::arg("beta") = 0.25,
               py::arg("gamma") = 0.5, py::arg("gravity") = DefaultGravity,
               "RotD50 and RotD100 of two horizontal components, as vorsen-cli rotd computes\n"
               "them: two Records (each its corrected acceleration when corrected; period 0\n"
               "uses the uncorrected ones) or two 1-D acceleration arrays in g with their\n"
               "time step dt (s). The time steps must be equal; the shorter record is\n"
               "extended with zeros (extended, extension). periods, damping, method,\n"
               "max_dt_over_t, beta, gamma and gravity as in response_spectrum.\n"
               "The analysis runs with the GIL released.");

    py::class_<DuctilityResult>(
        module, "DuctilityResult",
        "Constant-ductility spectra. periods (s) and ductility (ascending)\n"
        "are 1-D; the rest is 2-D, one row per ductility, one column per\n"
        "period, NaN where the strength could not be found (failed).")
        .def_readonly("periods", &DuctilityResult::Periods, "Periods (s).")
        .def_readonly("ductility", &DuctilityResult::Ductility,
                      "Target displacement ductilities, ascending, unique.")
        .def_readonly("damping", &DuctilityResult::Damping, "Damping ratio.")
        .def_readonly("post_yield_ratio", &DuctilityResult::PostYieldRatio,
                      "Post-yield / elastic stiffness.")
        .def_readonly("acceleration", &DuctilityResult::Acceleration,
                      "Peak total acceleration (g).")
        .def_readonly("velocity", &DuctilityResult::Velocity, "Peak relative velocity (cm/s).")
        .def_readonly("displacement", &DuctilityResult::Displacement,
                      "Peak relative displacement (cm).")
        .def_readonly("yield_acceleration", &DuctilityResult::YieldAcceleration,
                      "Yield strength / mass as a pseudo-acceleration (g).")
        .def_readonly("reduction_factor", &DuctilityResult::ReductionFactor,
                      "Strength reduction factor R_y = elastic / yield strength (>= 1).")
        .def_readonly("achieved_ductility", &DuctilityResult::AchievedDuctility,
                      "Peak / yield displacement reached (the target within 0.1 %, 1 where the\n"
                      "oscillator stays elastic).")
        .def_readonly("failed", &DuctilityResult::Failed,
                      "True where no strength reaching the target was found (bool).")
        .def_readonly("messages", &DuctilityResult::Messages,
                      "One message per period with a failed point, as vorsen-cli cd prints it.")
        .def("__repr__", [](const DuctilityResult& r) {
            // The counts come from the 1-D ductility and periods arrays.
            return "<vorsen.DuctilityResult: " + std::to_string(r.Ductility.size()) +
                   " ductilities x " + std::to_string(r.Periods.size()) + " periods>";
        });

    // The default ductilities are converted into a Python default once, when the function is
    // defined, and then pass through atleast_1d like any given sequence.
    module.def("constant_ductility", &ConstantDuctility, py::arg("acceleration_or_record"),
               py::arg("dt") = py::none(), py::arg("periods") = py::none(),
               py::arg("ductility") = std::vector<double>{2.0, 4.0, 6.0}, py::arg("damping") = 0.05,
               py::arg("post_yield_ratio") = 0.0, py::arg("max_dt_over_t") = 0.02,
               py::arg("gravity") = DefaultGravity,
               "Constant-ductility spectra of a Record (its corrected acceleration when\n"
               "corrected) or of a 1-D acceleration array in g with its time step dt (s), as\n"
               "vorsen-cli cd computes them: for each period and target ductility (1 to 4\n"
               "values, each > 1 and <= 20) the largest yield strength of a bilinear\n"
               "oscillator (post_yield_ratio: 0 <= alpha < 1; one damping ratio) whose peak\n"
               "displacement is that ductility times its yield displacement, found within\n"
               "0.1 %, and its peaks. The oscillator is integrated by average acceleration\n"
               "with sub-steps of at most max_dt_over_t x the period. periods as in\n"
               "response_spectrum; period 0 is the rigid oscillator (the uncorrected peak\n"
               "acceleration, R_y = 1). The analysis runs with the GIL released.");
}
