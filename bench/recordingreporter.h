// SPDX-License-Identifier: Apache-2.0
// A console reporter that also keeps each benchmark's time, so a program can print its ratio to a peer.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace veskbench {

class RecordingReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        m_times[Key(run)] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The time of the benchmark called name ("BM_Ring/4096" for one with an argument),
  // or 0 when it did not run.
  double Time(const std::string& name) const {
    const auto found = m_times.find(name);
    return found == m_times.end() ? 0 : found->second;
  }

 private:
  static std::string Key(const Run& run) {
    const auto& name = run.run_name;
    return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
  }

  std::map<std::string, double> m_times;
};

// Runs the benchmarks the command line selects, printing as usual, and fills reporter.
inline void RunAndRecord(int* argc, char** argv, RecordingReporter& reporter) {
  benchmark::Initialize(argc, argv);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}

}  // namespace veskbench
