#pragma once

#include <QString>

namespace tolvan {

class SQLiteConnection;

// The app's database file, kept private to its user and usable for writing.
struct DatabaseFile {
    // The mode of the database file; SQLite gives its -wal and -shm files the mode of the database file.
    static constexpr unsigned privateMode = 0600;

    // Makes an empty file of mode 0600 at path when nothing is there (SQLite takes an empty file for a new
    // database). An existing file is left as it is; when the file cannot be made, nothing happens and SQLite's own
    // open reports why.
    static void createPrivate(const QString& path);

    // Throws DatabaseFileError (notWritable) when the connection can only read its main database, as SQLite's
    // read-write open gives when the file may be read but not written.
    static void requireWritable(const SQLiteConnection& connection);
};

} // namespace tolvan
