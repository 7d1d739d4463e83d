#pragma once
// The page strip below the list: fifteen small pictures per page, the page track bar and
// its mode, and the geometry of the grid. The window draws; this decides.

#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace glintra {

struct ThumbnailRow;

inline constexpr int kStripSlots = 15;
inline constexpr int kStripColumns = 5;

enum class PageChangeMode { NotLoaded = -1, SelectFirstRow = 0, KeepSelection = 1 };

struct StripCell {
    int rowIndex = -1;   // recorded once the slot was loaded
    bool visible = false;
    QString title;
    QString hint;
    bool highlighted = false;
};

struct PageStrip {
    // The track bar's range starts as 0..10 until the first document sets it.
    int minimum = 0;
    int maximum = 10;
    int position = 1;
    PageChangeMode mode = PageChangeMode::NotLoaded;
    QString caption;
    bool rolledUp = false;
    std::array<StripCell, kStripSlots> cells;

    static int pageOfRow(int row) { return (row < 0 ? 0 : row / kStripSlots) + 1; }
    int firstRowOfPage() const { return (position - 1) * kStripSlots; }
    // Clamps like a track bar; true when the position really changed.
    bool setPosition(int page);
    void reset();
    // Title and hint of a slot showing row.
    static void describe(StripCell &slot, const ThumbnailRow &row);
    // Highlights the slot showing rowIndex, or slot 1 when none does.
    void markRow(int rowIndex);
};

// Rectangles of the fifteen panels in a grid area of the given client size.
std::array<QRect, kStripSlots> LayoutPageStrip(QSize gridArea);

} // namespace glintra
