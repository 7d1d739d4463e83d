#pragma once
// A Thumbs.db as the viewer reads it: the compound file and its Catalog opened for one
// operation, the catalog walk that fills the list, and the thumbnail streams it names.

#include "formats/ole/compound_file.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace glintra {

struct DocumentState;
struct SessionState;
class DetailsTree;
class UiTexts;

// The open compound file and its Catalog, from OpenCatalogStorage to CloseCatalogStorage.
struct CatalogStorage {
    std::unique_ptr<CompoundFile> storage;
    std::unique_ptr<CompoundStream> catalogStream;
    // The Catalog stream's bytes, the walks parse entries from: a view of the mapped file when
    // the stream lies there in one run, else the copy below, read once per open.
    Bytes catalogBytes;
    QByteArray catalogCopy;
    // Indexes of the entries a walk of the catalog reaches, sorted, built on first use per open.
    std::optional<std::vector<quint32>> reachableIndexes;
};

// Opens the compound file and its Catalog and reads the Catalog header into the document
// record. True on success; a failure to open the file has been shown to the user. whyNot, when
// given, receives the reason of a failure: the storage's message, "no Catalog stream", ...
bool OpenCatalogStorage(DocumentState &document, SessionState &session, const QString &path, QString *whyNot = nullptr);
void CloseCatalogStorage(DocumentState &document);
// Whether the compound file is open, with or without a Catalog: a Thumbs.db of a network
// share has none, and its streams are still read.
bool thumbsStorageOpen(const DocumentState &document);
void ShowCatalogInfo(DocumentState &document, const UiTexts &texts);
// Adds one row per catalog entry; returns the number of rows added.
int ReadCatalogEntries(DocumentState &document, SessionState &session);
// Adds one row per thumbnail stream no catalog entry names, in the order of their names: the
// network-share streams ("256_65ad275398e897c8") and, beside a Catalog, the numbered streams
// its walk does not reach. Beside a Catalog their name column holds the stream name in angle
// brackets ("<stream 22>"); without one, the plain stream name. Returns the rows added.
int ReadUnnamedStreams(DocumentState &document, SessionState &session);

// Adds the "Thumbnail Header" root with one child per 32-bit field of header, each placed in
// the stream it was read from and, through stream's sectors, in the file (null: unknown).
void showThumbnailHeader(DetailsTree &tree, const UiTexts &texts, Bytes header, const QString &streamName,
                         const CompoundStream *stream);

// Finds the stream through the catalog and returns its bytes; nothing when no entry names it
// (and it is none of the streams ReadUnnamedStreams lists) or it cannot be opened. Requires an
// open storage.
std::optional<QByteArray> findThumbStream(const DocumentState &document, SessionState &session, const QString &streamName);
// The row's bytes as stored: the whole stream, or a network-share stream's picture.
std::optional<QByteArray> thumbnailBytes(const DocumentState &document, SessionState &session, const QString &streamName);
// Decodes the stream into image and shows its header. Requires an open catalog.
void ShowThumbnail(DocumentState &document, SessionState &session, QImage &image, const QString &streamName);
// Finds, reads and decodes one stream of the open catalog: 0 or the decoder's failure code.
int decodeNamedThumbnail(const DocumentState &document, SessionState &session, const QString &streamName, QImage &image);
bool ExtractThumbStream(DocumentState &document, SessionState &session, const QString &outputPath, const QString &streamName);

} // namespace glintra
