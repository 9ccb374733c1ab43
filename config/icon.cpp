/*
 * Draws the window icon in code, without an image file. draw_window_icon takes a grid of sample
 * points in each pixel, asks the geometry helpers whether each lies in the rounded square, the
 * lens or a stroke, and averages the answers into colour and alpha. Coordinates are in pixels with
 * y pointing down, and the shapes are laid out for a 32-pixel square.
 */
#include "config/icon.h"

#include <algorithm>
#include <cmath>

namespace quell::config {

namespace {

// The same drawing as the page icon (web/public/quellstone.svg): a house
// outline with an orange lens on the dark page colour, in a rounded square.
struct Point {
  double x, y;
};

struct Stroke {
  Point a, b;
};

constexpr double kStrokeHalfWidth = 1.25;
constexpr double kCornerRadius = 6;
constexpr Stroke kStrokes[] = {
    {{6, 16}, {16, 7}}, {{16, 7}, {26, 16}},                     // roof
    {{9, 15}, {9, 25}}, {{9, 25}, {23, 25}}, {{23, 25}, {23, 15}},  // walls
};
constexpr Point kLens{16, 20};
constexpr double kLensRadius = 3;

constexpr uint8_t kPage[3] = {0x1e, 0x1e, 0x1e};
constexpr uint8_t kLine[3] = {0xf2, 0xf2, 0xf2};
constexpr uint8_t kOrange[3] = {0xf3, 0x9c, 0x12};

double distance_to_segment(Point p, Stroke s) {
  double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  // t is the nearest position along the segment, 0 at a and 1 at b. Clamping it gives strokes
  // round ends, which also closes the joints. A segment must have some length, or this divides by
  // zero. For (16, 26) and the floor line, t = 7 * 14 / 196 = 0.5 and the distance is 1, within
  // the stroke.
  double t = std::clamp(((p.x - s.a.x) * dx + (p.y - s.a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(p.x - (s.a.x + t * dx), p.y - (s.a.y + t * dy));
}

bool inside_rounded_square(Point p) {
  double size = kIconSize;
  // Clamping to the inner square from 6 to 26 leaves a distance only to points in the border; in a
  // corner it is measured from the centre of the rounding.
  double cx = std::clamp(p.x, kCornerRadius, size - kCornerRadius);
  double cy = std::clamp(p.y, kCornerRadius, size - kCornerRadius);
  return std::hypot(p.x - cx, p.y - cy) <= kCornerRadius;
}

bool on_stroke(Point p) {
  return std::any_of(std::begin(kStrokes), std::end(kStrokes),
                     [&](const Stroke& s) { return distance_to_segment(p, s) <= kStrokeHalfWidth; });
}

}  // namespace

std::vector<uint8_t> draw_window_icon() {
  constexpr int kSamples = 4;  // per axis: soft edges without a rasteriser
  std::vector<uint8_t> pixels(kIconSize * kIconSize * 4);
  for (uint32_t y = 0; y < kIconSize; ++y) {
    for (uint32_t x = 0; x < kIconSize; ++x) {
      double colour[3] = {0, 0, 0};
      int covered = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          Point p{x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples};
          if (!inside_rounded_square(p)) continue;
          // The order sets what lies on top: lens, then strokes, then background.
          const uint8_t* c = std::hypot(p.x - kLens.x, p.y - kLens.y) <= kLensRadius ? kOrange
                             : on_stroke(p)                                         ? kLine
                                                                                    : kPage;
          for (int i = 0; i < 3; ++i) colour[i] += c[i];
          ++covered;
        }
      }
      uint8_t* out = &pixels[(y * kIconSize + x) * 4];
      // The average is over covered samples only, so edge pixels keep their full colour and fade
      // through alpha alone. With 8 of 16 samples covered, alpha is 127.5, rounded to 128. A pixel
      // with none covered stays all zero, which also avoids dividing by zero.
      for (int i = 0; i < 3; ++i) out[i] = covered ? static_cast<uint8_t>(std::lround(colour[i] / covered)) : 0;
      out[3] = static_cast<uint8_t>(std::lround(255.0 * covered / (kSamples * kSamples)));
    }
  }
  return pixels;
}

}  // namespace quell::config
