// Times the SVG writer alone: captures a synthetic drawing of 200000 entities
// (lines, polylines, circles, arcs, texts, fills and block groups on 20
// layers) through the capture base's operations, then writes it, and prints
// both times. Usage: bench_svg [entities] [output folder]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "DRAWSVG.h"

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::stoi(argv[1]) : 200000;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  DRAWSVG writer;
  OdString name = OdString::fromUtf8((folder / "bench_svg.dxf").string());
  writer.FixOutputName(name);
  writer.SetOutputFileName(name);
  writer.BeginView(OdString(L"ModelSpace"), 1);
  unsigned seed = 7;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return double((seed >> 8) % 1000000) / 100.0;  // 0 to 10000
  };
  std::vector<OdString> layers;
  for (int k = 0; k < 20; ++k) layers.emplace_back(std::wstring(L"L") + std::to_wstring(k));
  for (int i = 0; i < count; ++i) {
    writer.SetLayer(layers[std::size_t(i % 20)]);
    writer.SetColorIndex(1 + i % 7);
    const double x = next(), y = next();
    switch (i % 7) {
      case 0: writer.AddSegment(false, x, y, x + next() / 50, y + next() / 50); break;
      case 1:
        for (int k = 0; k < 8; ++k) writer.AddSegment(false, x + k, y + (k % 2), x + k + 1, y + ((k + 1) % 2));
        break;
      case 2: writer.DrawCircle(0, x, y, 1 + next() / 1000); break;
      case 3: writer.DrawArc(x, y, 2 + next() / 1000, next() / 30, 300); break;
      case 4: {
        TextRecord t;
        t.x = x;
        t.y = y;
        t.text = OdString(std::wstring(L"Text ") + std::to_wstring(i));
        t.rotation = double(i % 360);
        t.height = 2.5;
        t.fontName = "arial";
        writer.DrawText(t);
        break;
      }
      case 5:
        writer.AddSegment(true, x, y, x + 5, y);
        writer.AddSegment(true, x + 5, y, x + 5, y + 5);
        writer.AddSegment(true, x + 5, y + 5, x, y);
        break;
      default:
        writer.BeginGroup(OdString(L"CHAIR"));
        writer.AddSegment(false, x, y, x + 1, y);
        writer.AddSegment(false, x + 1, y, x + 1, y + 1);
        writer.DrawCircle(0, x + 0.5, y + 0.5, 0.3);
        writer.EndGroup(OdString(L"CHAIR"));
        break;
    }
  }
  const auto captured = Clock::now();
  const int result = writer.OutputDrawing();
  const auto written = Clock::now();
  const auto seconds = [](auto d) { return std::chrono::duration<double>(d).count(); };
  std::printf("entities %d\ncapture %.3f s\nwrite SVG %.3f s\nresult %d\nfile %s (%lld bytes)\n", count,
              seconds(captured - start), seconds(written - captured), result,
              (folder / "bench_svg.svg").string().c_str(),
              static_cast<long long>(std::filesystem::file_size(folder / "bench_svg.svg")));
  return result;
}
