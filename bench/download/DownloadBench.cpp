// bench_download [--megabytes N] [--runs N]
//
// Serves a file of N MB (default 256) from a hub on 127.0.0.1 and downloads it with the app's
// download (redirect, transfer, SHA-256 as the bytes arrive, sync, rename, manifest) into a fresh
// temporary folder, N times (default 3). Prints the median, lowest and highest throughput.
#include "fakes/LoopbackHub.h"
#include "whisper/ModelDownload.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    int megabytes = 256;
    int runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--megabytes") == 0)
            megabytes = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
    }

    std::string bytes(static_cast<std::size_t>(megabytes) * 1'000'000, '\0');
    std::mt19937_64 generator(1);
    for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
        const std::uint64_t value = generator();
        std::memcpy(bytes.data() + i, &value, 8);
    }
    vesk::LoopbackHub hub;
    hub.addFile("ggml-bench.bin", {std::move(bytes)});

    std::vector<double> rates;
    for (int run = 0; run < runs; ++run) {
        char pattern[] = "/tmp/vesk-download-bench-XXXXXX";
        if (!::mkdtemp(pattern)) {
            std::perror("mkdtemp");
            return 1;
        }
        vesk::whisper::DownloadRequest request;
        request.model = "ggml-bench";
        request.base = pattern;
        request.endpoint = hub.endpoint();
        const auto start = std::chrono::steady_clock::now();
        const auto result = vesk::whisper::downloadModel(request);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::filesystem::remove_all(pattern);
        if (!result) {
            std::fprintf(stderr, "bench_download: %s\n", result.error().message.c_str());
            return 1;
        }
        rates.push_back(megabytes / seconds);
    }
    std::sort(rates.begin(), rates.end());
    std::printf("build_type %s\n", VESK_BUILD_TYPE);
    std::printf("megabytes %d\nruns %d\n", megabytes, runs);
    std::printf("download_mb_per_s %.0f (min %.0f, max %.0f)\n", rates[rates.size() / 2],
                rates.front(), rates.back());
    return 0;
}
