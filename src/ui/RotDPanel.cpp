/*
 * Builds the RotD tab and fills its grid from a SpectraStore's RotD curves. The tab is a
 * word-wrapped, selectable note above a StringGrid. The constructor lays out both widgets and ends
 * with Clear, so the tab starts as a blank StartColumns × StartRows grid with instructions. Fill
 * falls back to Clear when the store has no RotD50 PSA curves. Otherwise it sizes the grid to one
 * period column plus ColumnsPerRatio columns per damping ratio, writes the headings with each
 * ratio as a percentage, then writes one row per period.
 */
#include "ui/RotDPanel.h"

#include "app/Platform.h"
#include "spectra/SpectraStore.h"
#include "text/NumberText.h"
#include "ui/StringGrid.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

constexpr int PeriodWidth = 80;  // px
constexpr int ValueWidth = 150;  // px, wide enough for "RotD100 Pseudo-Acc.Damp.=12.5%"
// StartColumns and StartRows size only the placeholder grid that Clear shows; Fill resizes the
// grid from the store.
constexpr int StartColumns = 10; // as the elastic tables before an analysis
constexpr int StartRows = 5;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Cell text of value i of curve j of a table, empty where the table stops short.
template <typename T, typename Format>
QString CellText(const std::vector<std::vector<T>>& curves, std::size_t j, std::size_t i,
                 Format format) {
    // Both bounds are checked, so fewer curves than damping ratios, or a curve shorter than
    // Periods, gives blank cells instead of an out-of-range read; e.g. 3 ratios with only 2
    // RotD50PSA curves leave ratio j = 2's RotD50 column blank.
    return j < curves.size() && i < curves[j].size() ? format(curves[j][i]) : QString();
}

} // namespace

RotDPanel::RotDPanel(Platform& platform, const std::function<bool()>& pageShown, QWidget* parent)
    : QWidget(parent), platform(platform) {
    setObjectName(QStringLiteral("tabRotD"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    note = new QLabel(this);
    note->setObjectName(QStringLiteral("lblRotD"));
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(note);
    table = new StringGrid(platform, this);
    table->setObjectName(QStringLiteral("strngrdRotD"));
    table->SetOwnShortcuts(
        [this, pageShown] { return isVisible() && (!pageShown || pageShown()); });
    layout->addWidget(table, 1);
    Clear();
}

void RotDPanel::Clear() {
    table->SetSize(StartColumns, StartRows);
    // Blanks rows 0 .. RowCount() - 1, the heading row included, so the placeholder grid shows no
    // cell text at all.
    table->ClearRows(0, table->RowCount() - 1);
    note->setText(QStringLiteral("Check \"Two components\", choose the second horizontal "
                                 "component and press \"Analyze and Refresh\": RotD50 and "
                                 "RotD100 of the pair are shown here and on the graph."));
}

void RotDPanel::Fill(const SpectraStore& store, const QString& text) {
    const RotDCurves& rotd = store.RotD;
    // Only RotD50PSA is tested; the other four tables are read through CellText, which tolerates
    // their being shorter or empty.
    if (rotd.RotD50PSA.empty()) {
        Clear();
        return;
    }
    const char separator = platform.DecimalSeparator();
    const std::size_t ratios = store.DampingRatios.size();
    const std::size_t periods = store.Periods.size();
    // Example: 3 damping ratios and 100 periods give 1 + 5 × 3 = 16 columns and 101 rows, row 0
    // holding the headings.
    table->SetSize(1 + ColumnsPerRatio * static_cast<int>(ratios), static_cast<int>(periods) + 1);
    table->SetCell(0, 0, QStringLiteral("Period[sec]"));
    table->SetColWidth(0, PeriodWidth);
    static const char* const headings[ColumnsPerRatio] = {
        "RotD50 Pseudo-Acc.Damp.=", "RotD100 Pseudo-Acc.Damp.=", "RotD100 Angle Damp.=",
        "RotD50 Disp.Damp.=", "RotD100 Disp.Damp.="};
    for (std::size_t j = 0; j < ratios; ++j) {
        // Ratios are stored as fractions, so 0.05 × 100 gives the 5 that, with "%", ends each
        // heading of that ratio.
        const QString percent =
            Text(FormatUpTo(store.DampingRatios[j] * 100.0, 3, separator)) + QStringLiteral("%");
        for (int c = 0; c < ColumnsPerRatio; ++c) {
            // Ratio j owns columns 1 + 5j to 5 + 5j; e.g. ratio 1, heading c = 2 (the RotD100
            // angle) lands in column 8.
            const int column = 1 + static_cast<int>(j) * ColumnsPerRatio + c;
            table->SetCell(column, 0, QString::fromLatin1(headings[c]) + percent);
            table->SetColWidth(column, ValueWidth);
        }
    }
    const auto value = [separator](double x) { return Text(FormatFixed(x, 6, separator)); };
    // Angles are whole degrees, printed as plain integers without the decimal separator, unlike
    // the six-decimal values.
    const auto angle = [](int degrees) { return QString::number(degrees); };
    for (std::size_t i = 0; i < periods; ++i) {
        const int row = static_cast<int>(i) + 1;
        table->SetCell(0, row, value(store.Periods[i]));
        for (std::size_t j = 0; j < ratios; ++j) {
            const int first = 1 + static_cast<int>(j) * ColumnsPerRatio;
            table->SetCell(first, row, CellText(rotd.RotD50PSA, j, i, value));
            table->SetCell(first + 1, row, CellText(rotd.RotD100PSA, j, i, value));
            table->SetCell(first + 2, row, CellText(rotd.RotD100Angle, j, i, angle));
            table->SetCell(first + 3, row, CellText(rotd.RotD50SD, j, i, value));
            table->SetCell(first + 4, row, CellText(rotd.RotD100SD, j, i, value));
        }
    }
    note->setText(text);
}
