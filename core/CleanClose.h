// What a run that ended normally leaves beside the personal database: a note naming the
// file as it was left (its size, its last write and SQLite's count of its changes). A file
// that still matches its note has been written by no one since, and so is as whole as it was
// when that run found it, so the start need not read every page of it again (which takes
// longer with every week of history).
// Contract: free routines; each opens and closes what it reads. GUI thread.
#pragma once
#include <string>

// True when the note beside `path` names the file exactly as it is now. False when there is
// no note, it cannot be read, or the file changed in any way since it was written.
bool UnchangedSinceCleanClose(const std::string& path);
// Writes the note for the file as it is now; removes an old one when the file is not there.
// A note that cannot be written only costs the next start its whole-file check.
void NoteCleanClose(const std::string& path);
