// The messages and captions the plug-in shows, spelled out as the user reads
// them, for tests to compare with what the host was shown. They are written
// here by hand rather than taken from the message table, so that a changed
// text in the table fails a test. Named like the Msg* IDs.
#pragma once

namespace texts {

// Captions.
constexpr char PakArchive[] = "PAK Archive";
constexpr char ExtractingCaption[] = "Extracting From PAK File";
constexpr char DeletingCaption[] = "Deleting Files From PAK File";
constexpr char ConfirmActionCaption[] = "Confirm Action";
constexpr char AddingCaption[] = "Adding To PAK File";

// Opening an archive.
constexpr char CannotOpenPak[] = "Cannot open pak file";
constexpr char CannotReadAttributes[] = "Cannot read file attributes on pak file";
constexpr char CannotCreateMapping[] = "Cannot create file mapping on pak file";
constexpr char CannotMapView[] = "Cannot map view of pak file";
constexpr char IsntPakFile[] = "Isn't pak file";
constexpr char CorruptedData[] = "Corrupted data format";
constexpr char CannotWriteHeader[] = "Cannot write pack header to the new file.";

// Memory and the user's stop.
constexpr char LowMemory[] = "Low memory";
constexpr char NoMemoryForIndexes[] = "Insufficient memory fo create file indexes array";
constexpr char UserBreak[] = "User break";
constexpr char InterruptQuestion[] =
    "If you interrupt while deleting files from pak archive, deleted files will stay in pak "
    "archive as free space and size of pak file doesn't change!\n\nInterrupt?";

// Listing and extracting.
constexpr char CannotAddFileInList[] = "Cannot add file in the list";
constexpr char CannotObtainTempName[] = "Cannot obtain temp file name";
constexpr char CannotCreateTempDirectory[] = "Cannot create temp directory";
constexpr char CannotCreateTargetDirectory[] = "Cannot create target directory";
constexpr char CannotCreateTargetFile[] = "Cannot create target file";
constexpr char CannotWriteTargetFile[] = "Cannot write in target file";

// Adding.
constexpr char NameTooLong[] =
    "\n\nFile has too long name. Only 50 chars is alowed.\nSkipping all files with names longer "
    "than 50 chars.\n\nDo you wish continue?";
constexpr char DuplicateName[] =
    "\n\nFile with the same name has been already put in the add list.\nRemember that PAK isn't "
    "case sensitive.\n\nIf there are some files with the same names, only first of them will be "
    "added.";
constexpr char CannotResize[] =
    "Cannot change file size or map resized file in to memory.\nAborting.";
constexpr char CannotOpenSource[] = "Cannot open source file.";
constexpr char CannotReadSource[] = "Cannot read from source file.";
constexpr char UnexpectedPackName[] = "Unexpected name of pack file.";
// Progress texts: the line of the adding phase, and the one in front of each removal step.
constexpr char AddingFiles[] = "adding files ...";
constexpr char DeletingPrefix[] = "deleting: ";
constexpr char MoveNotSupported[] =
    "Sorry, move isn't supported by this version.\n\nDo you wish copy selected files into pak "
    "file?";

}  // namespace texts
