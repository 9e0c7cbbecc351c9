#pragma once
// The unprotected copy that `protect -o` makes of a file in the output folder and protects
// there. It must never outlive its work: it is removed when the work fails and also when a
// signal ends the program meanwhile, so that no plain page is left behind in that folder.
#include <string>

namespace zor::cli {

class TWorkingCopy {
public:
    // Creates a new empty file from `pattern`, which ends in "XXXXXX" as for mkstemp.
    // Throws std::system_error when it cannot be made.
    explicit TWorkingCopy(std::string pattern);
    ~TWorkingCopy();  // removes the file unless it was renamed
    TWorkingCopy(const TWorkingCopy&) = delete;
    TWorkingCopy& operator=(const TWorkingCopy&) = delete;

    const std::string& Path() const { return Name; }
    // Gives the copy its final name (replacing a file there); from then on it stays.
    // Throws std::system_error when the rename fails, and the copy is then removed as usual.
    void RenameTo(const std::string& target);

private:
    std::string Name;
    bool Renamed = false;
};

}  // namespace zor::cli
