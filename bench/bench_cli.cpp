// SPDX-License-Identifier: MIT
// `zor protect` over a folder of 1,000 pages of 20 KB in one call, in files per second, beside
// copying the same folder with `cp -r` and with `cp -r && sync` (zor's pages are on disk when it
// ends; a plain copy's are not until the sync): the price of protecting a site over copying it.
// And `zor restore` of the largest page zor writes, beside `cp` of that page.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "zor/strong_key.h"

extern char** environ;

namespace {

namespace stdfs = std::filesystem;

constexpr int PageCount = 1000;
constexpr std::size_t PageSize = std::size_t{20} * 1024;

// One folder for the whole run: the 1,000 pages under "site", in ten subfolders.
class TSite {
public:
    TSite() {
        std::string pattern = (stdfs::temp_directory_path() / "zor-bench-cli-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        Root = pattern;
        std::mt19937 random(7);
        const std::string words[] = {"<p>", "</p>", "protected ", "page ", "text ", "<b>", "</b>", "\r\n", "zor "};
        for (int i = 0; i < PageCount; ++i) {
            const stdfs::path folder = Root / "site" / ("part" + std::to_string(i % 10));
            stdfs::create_directories(folder);
            std::string page = "<html><head><title>Page " + std::to_string(i) + "</title></head><body>";
            while (page.size() < PageSize - 14) page += words[random() % std::size(words)];
            page.resize(PageSize - 14);
            page += "</body></html>";
            std::ofstream(folder / ("page" + std::to_string(i) + ".html"), std::ios::binary)
                .write(page.data(), static_cast<std::streamsize>(page.size()));
        }
    }
    ~TSite() {
        std::error_code ignored;
        stdfs::remove_all(Root, ignored);
    }
    stdfs::path Root;
};

const TSite& Site() {
    static const TSite site;
    return site;
}

// Runs a program to its end; returns its exit status (-1 when it did not exit normally).
int Run(const std::vector<std::string>& args, const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) variables.emplace_back(*entry);
    variables.insert(variables.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    envp.reserve(variables.size() + 1);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Fresh(const stdfs::path& folder) {
    std::error_code ignored;
    stdfs::remove_all(folder, ignored);
}

// range(0): 0 in place with .BAK (the window's default), 1 in place without, 2 into an output folder.
void BM_ZorProtectSite(benchmark::State& state) {
    const stdfs::path root = Site().Root;
    const stdfs::path work = root / "work";
    const stdfs::path output = root / "out";
    // The classic page, as before the strong page was the default; BM_StrongBesideClassic compares both.
    std::vector<std::string> args{ZOR_BINARY, "protect", "-q", "-r", "--classic"};
    if (state.range(0) == 1) args.push_back("--no-backup");
    if (state.range(0) == 2) {
        args.push_back("-o");
        args.push_back(output.string());
    }
    args.push_back(work.string());

    for (auto _ : state) {
        state.PauseTiming();
        Fresh(work);
        Fresh(output);
        stdfs::copy(root / "site", work, stdfs::copy_options::recursive);
        Run({"sync"});  // the copy's own writing is not the run's to pay for
        state.ResumeTiming();
        if (Run(args, {"ZOR_PASSWORD=benchmark"}) != 0) {
            state.SkipWithError("zor protect failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
    state.SetBytesProcessed(state.iterations() * PageCount * static_cast<std::int64_t>(PageSize));
}
BENCHMARK(BM_ZorProtectSite)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One `zor protect -r -o` run over the 1,000 pages: range(0) 0 the classic page, 1 the strong page
// (one key derivation at 600,000 iterations for the whole run, then AES-GCM per page). The
// strong run should take at most 1.3 times the classic run plus one BM_StrongKeyDerivation.
void BM_StrongBesideClassic(benchmark::State& state) {
    const stdfs::path root = Site().Root;
    const stdfs::path output = root / "out";
    std::vector<std::string> args{ZOR_BINARY, "protect", "-q", "-r", "-o", output.string()};
    if (state.range(0) == 0) args.push_back("--classic");
    args.push_back((root / "site").string());
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(output);
        state.ResumeTiming();
        if (Run(args, {"ZOR_PASSWORD=benchmark"}) != 0) {
            state.SkipWithError("zor protect failed");
            break;
        }
    }
    state.SetLabel(state.range(0) == 0 ? "classic" : "strong");
    state.SetItemsProcessed(state.iterations() * PageCount);
    state.SetBytesProcessed(state.iterations() * PageCount * static_cast<std::int64_t>(PageSize));
}
BENCHMARK(BM_StrongBesideClassic)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The one derivation a strong run pays: PBKDF2-HMAC-SHA256 at the default 600,000 iterations.
void BM_StrongKeyDerivation(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(zor::DeriveStrongKey("benchmark"));
}
BENCHMARK(BM_StrongKeyDerivation)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopySiteWithCp(benchmark::State& state) {
    const stdfs::path root = Site().Root;
    const stdfs::path copy = root / "copy";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(copy);
        state.ResumeTiming();
        if (Run({"cp", "-r", (root / "site").string(), copy.string()}) != 0) {
            state.SkipWithError("cp -r failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
    state.SetBytesProcessed(state.iterations() * PageCount * static_cast<std::int64_t>(PageSize));
}
BENCHMARK(BM_CopySiteWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopySiteWithCpAndSync(benchmark::State& state) {
    const stdfs::path root = Site().Root;
    const stdfs::path copy = root / "copy";
    for (auto _ : state) {
        state.PauseTiming();
        Fresh(copy);
        Run({"sync"});
        state.ResumeTiming();
        if (Run({"sh", "-c", "cp -r \"$0\" \"$1\" && sync", (root / "site").string(), copy.string()}) != 0) {
            state.SkipWithError("cp -r && sync failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * PageCount);
    state.SetBytesProcessed(state.iterations() * PageCount * static_cast<std::int64_t>(PageSize));
}
BENCHMARK(BM_CopySiteWithCpAndSync)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest page: content that just fits the content buffer together with the add-ons.
const stdfs::path& LargestPage() {
    static const stdfs::path page = [] {
        stdfs::path path = Site().Root / "largest.html";
        std::mt19937 random(11);
        std::string text;
        while (text.size() < std::size_t{630} * 1024)
            text += "<p>" + std::to_string(random()) + " largest page text</p>\r\n";
        text.resize(std::size_t{630} * 1024);
        std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
        if (Run({ZOR_BINARY, "protect", "-q", "--no-backup", path.string()}, {"ZOR_PASSWORD=benchmark"}) != 0) {
            throw std::runtime_error("zor protect of the largest page failed");
        }
        return path;
    }();
    return page;
}

// range(0): 0 without a backup, 1 with one (a second name of the page).
void BM_ZorRestoreLargestPage(benchmark::State& state) {
    const stdfs::path work = Site().Root / "restore.html";
    std::vector<std::string> args{ZOR_BINARY, "restore", "-q"};
    if (state.range(0) == 0) args.push_back("--no-backup");
    args.push_back(work.string());
    for (auto _ : state) {
        state.PauseTiming();
        std::error_code ignored;
        stdfs::remove(work.string() + ".BAK", ignored);
        stdfs::copy_file(LargestPage(), work, stdfs::copy_options::overwrite_existing);
        state.ResumeTiming();
        if (Run(args, {"ZOR_PASSWORD=benchmark"}) != 0) {
            state.SkipWithError("zor restore failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stdfs::file_size(LargestPage())));
}
BENCHMARK(BM_ZorRestoreLargestPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyLargestPageWithCp(benchmark::State& state) {
    const stdfs::path copy = Site().Root / "copied.html";
    for (auto _ : state) {
        if (Run({"cp", LargestPage().string(), copy.string()}) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(stdfs::file_size(LargestPage())));
}
BENCHMARK(BM_CopyLargestPageWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
