// The one way data files are rewritten: the new contents go to a temporary
// file in the same folder, are synced to disk and then renamed over the old
// file. A failed write leaves the old file as it was; the file is never
// deleted first and written second. New files that must not replace another
// (a new material file) are created exclusively.
#pragma once

#include <string>
#include <string_view>

namespace velto {

class SafeFileWriter {
public:
    enum class Mode {
        Replace,   // create or replace the file
        CreateNew, // create the file; fail when it exists already
    };

    explicit SafeFileWriter(std::string fileName, Mode mode = Mode::Replace);
    ~SafeFileWriter(); // discards an uncommitted temporary file
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file. False when the folder is missing or not
    // writable, or (CreateNew) when the file exists.
    bool open();
    bool write(std::string_view bytes);
    // Syncs the data and puts the file in place. False leaves the old file
    // (or no file) and removes the temporary one.
    bool commit();
    void discard();

    // The operating-system error number of the first failure (0 if none).
    int error() const { return error_; }
    const std::string& fileName() const { return fileName_; }

private:
    bool fail(int err);

    std::string fileName_; // the file to create or replace (links resolved)
    std::string tempName_;
    Mode mode_;
    int fd_ = -1;
    int error_ = 0;
};

// Writes the whole file through SafeFileWriter. errorNumber (optional)
// receives the operating-system error number on failure.
bool writeFileAtomic(const std::string& fileName, std::string_view bytes, int* errorNumber = nullptr);

// Creates a new file with the given contents; fails (EEXIST) when a file of
// that name exists already, and never leaves a partly written file.
bool createFileExclusive(const std::string& fileName, std::string_view bytes, int* errorNumber = nullptr);

} // namespace velto
