#pragma once
// main() of a benchmark whose code needs a Qt application object (the data
// module, the report engine).
#include <benchmark/benchmark.h>

#include <QCoreApplication>

inline int RunBenchmarksWithQt(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
