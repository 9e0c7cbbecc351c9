// SPDX-License-Identifier: MIT
#include "page_on_disk.h"

#include "zor/detector.h"
#include "zor/page_parser.h"
#include "zor/problem.h"
#include "zor/protect_job.h"
#include "zor/restore.h"

namespace zor::cli {

// Tells from a file's content whether it holds a protected page, and why such a page would be
// refused. The first look probes the size and searches for markers; the stricter answers read the
// page and give it to the parser, from a path or from a handle already open. A refusal is returned
// as text, and an empty text means there is none.
bool IsProtectedPageOnDisk(const std::string& path) { return ProtectedPageFormatOnDisk(path) != TDetectedFormat::None; }

TDetectedFormat ProtectedPageFormatOnDisk(const std::string& path) {
    std::int64_t size = 0;
    if (!ProbeFileSize(path, size)) return TDetectedFormat::None;
    return DetectProtectedPageFile(path, size, {}, {});
}

std::string UnreadableText(const std::error_code& error) {
    return error == fs::MakeError(fs::TFileError::NotRegularFile) ? ReasonText(error)
                                                                  : ProblemText("cannot be read", error);
}

bool HoldsProtectedPage(const std::string& path) {
    // A file without markers is answered here, before its page is read and parsed.
    if (!IsProtectedPageOnDisk(path)) return false;
    std::string page;
    TRestoreOutcome refusal;
    if (!ReadPageFile(path, page, refusal)) return false;
    bool needsPassword = true;
    std::string message;
    return ParseAnyProtectedPage(page, needsPassword, message);
}

namespace {

std::string RefusalOf(const TRestoreOutcome& read) { return ProblemText(read.Message, read.Cause); }

std::string RefusalOfPage(std::string_view page, bool& needsPassword) {
    std::string message;
    if (!ParseAnyProtectedPage(page, needsPassword, message)) return message;
    return {};
}

}  // namespace

std::string RestoreRefusalOnDisk(const std::string& path, bool& needsPassword) {
    // Set before the read, so that a file refused while it is read leaves a defined answer: the
    // parser, which also sets it, is not reached then.
    needsPassword = true;
    std::string page;
    const TRestoreOutcome read = ReadPageFile(path, page);
    if (read.Kind != TRestoreKind::Restored) return RefusalOf(read);
    return RefusalOfPage(page, needsPassword);
}

std::string RestoreRefusalOfOpenFile(fs::TFile& file, bool& needsPassword) {
    needsPassword = true;
    std::string page;
    TRestoreOutcome refusal;
    if (!ReadPageFromOpenFile(file, page, refusal)) return RefusalOf(refusal);
    return RefusalOfPage(page, needsPassword);
}

}  // namespace zor::cli
