#pragma once

#include <QWidget>

#include <functional>

class Platform;
class QLabel;
class StringGrid;
struct SpectraStore;

// The "RotD" tab of the spectra page: a line that says which pair was analysed
// (and which record was extended with zeros), and a table of the store's RotD
// curves: "Period[sec]" and, for each damping ratio, RotD50 and RotD100 PSA,
// the RotD100 angle, RotD50 and RotD100 SD. Only reads the store.
class RotDPanel : public QWidget {
    Q_OBJECT
public:
    // The table's Ctrl+A / Ctrl+C work while the tab is shown and pageShown()
    // is true.
    RotDPanel(Platform& platform, const std::function<bool()>& pageShown,
              QWidget* parent = nullptr);

    // The table of the store's RotD curves (K + 1 rows for K periods, 1 + 5 n
    // columns for n damping ratios; a missing or short curve leaves its cells
    // empty) under the note `text`. A store without RotD curves empties the
    // table and shows how to get them.
    void Fill(const SpectraStore& store, const QString& text);
    // The empty table and how to get one.
    void Clear();

    QLabel* Note() const { return note; }
    StringGrid* Table() const { return table; }

    // Columns per damping ratio.
    static constexpr int ColumnsPerRatio = 5;

private:
    Platform& platform;
    QLabel* note;
    StringGrid* table;
};
