#pragma once
// The UI texts the search and the file operations show, by their numbers in the text table.
// Kept here rather than in the shared enum: only this layer and its window use them.

namespace glintra::search_text {

inline constexpr int OperationComplete = 33;
inline constexpr int ClearList = 42;
inline constexpr int ThumbsDbFiles = 43;
inline constexpr int Time = 44;
inline constexpr int Root = 45;
inline constexpr int Folders = 46;
inline constexpr int SelectRootDirectory = 61;
inline constexpr int SeeErrorDetails = 69;
inline constexpr int TerminateSearch = 79;
inline constexpr int Found = 81;
inline constexpr int ConfirmFileOverwrite = 85;
inline constexpr int ShredTemporaryFiles = 100;
inline constexpr int SomeFilesNotDeleted = 101;
inline constexpr int ConfirmFileShred = 109;

} // namespace glintra::search_text
