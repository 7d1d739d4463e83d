#pragma once
// Thumbs.db thumbnail streams: which of the three layouts a stream has, turning it into a
// picture, and its header in the thumbnail-details tree.

#include "core/le_fields.h"

#include <QImage>
#include <QString>

#include <optional>

namespace glintra {

struct ViewerState;
class DetailsTree;
class UiTexts;

enum class StreamLayout { RawBitmap, JpegWithoutTables, CompleteJpeg };
StreamLayout streamLayoutForKey(quint32 catalogKey);

// Offsets within the stream layouts.
inline constexpr qint64 kRawHeaderLength = 24;
inline constexpr qint64 kJpegHeaderLength = 12;  // the fields the details tree shows
inline constexpr qint64 kTablelessSoi = 28;      // start-of-image marker of a table-less JPEG
inline constexpr qint64 kTablelessFrame = 30;    // 22 bytes of frame header after it
inline constexpr qint64 kTablelessScan = 52;     // the rest of the JPEG
static_assert(kTablelessScan - kTablelessFrame == 22);

enum RawBitmapResult : int {
    RawOk = 0,
    RawShortHeader = 1,
    RawBadPixelSize = 2,
    RawNotAnImage = 100,
    RawReadFailed = 120,
};

// The repaired JPEG of a table-less stream: SOI, DQT, frame, DHTs, rest. Empty when the stream is too short.
QByteArray repairTablelessJpeg(Bytes stream);

// Decodes a JPEG into image; four-component pictures are stored bottom-up and are turned upright.
int DecodeJpegToImage(QImage &image, Bytes jpeg);
// Decodes a raw bitmap stream; with details, its 24-byte header goes to the tree.
int DecodeRawBitmap(QImage &image, Bytes stream, DetailsTree *details, const UiTexts *texts);

// Adds the "Thumbnail Header" root with one child per 32-bit field of header.
void showThumbnailHeader(DetailsTree &tree, const UiTexts &texts, Bytes header);

// Finds the stream through the catalog and returns its bytes; nothing when no entry names it
// or it cannot be opened. Requires an open catalog.
std::optional<QByteArray> findThumbStream(ViewerState &state, const QString &streamName);

void ShowThumbnail(ViewerState &state, QImage &image, const QString &streamName);
bool ExtractThumbStream(ViewerState &state, const QString &outputPath, const QString &streamName);

// Failures before any decoder runs.
enum ThumbStreamFailure : int {
    ThumbStreamMissing = -2,  // no catalog entry names it, or it cannot be opened or read
    ThumbStreamTooShort = -3, // 12 bytes or fewer
};

// Decodes a stream's bytes by the layout of the catalog key; the details tree is optional.
// Returns 0 or the code of the decoder that failed.
int decodeThumbStream(Bytes stream, quint32 catalogKey, QImage &image, DetailsTree *details, const UiTexts *texts);
// Finds, reads and decodes one stream of the open catalog: the code as above.
int decodeNamedThumbnail(ViewerState &state, const QString &streamName, QImage &image);

} // namespace glintra
