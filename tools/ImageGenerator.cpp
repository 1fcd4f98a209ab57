// Draws the editor's two images and writes them as PNG files:
//   Background.png  438 x 100, the panel with the six knob labels
//   KNB02uni43.png  43 knob frames of 64 x 64 stacked vertically
// Usage: image_generator <output folder>
//
// Everything is drawn here from signed distances (anti-aliased by coverage),
// including the labels, which use the small stroke font below.

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr double kPi = 3.14159265358979323846;

// Layout shared with the editor: knobs at these left edges, all at top 31.
constexpr int kPanelWidth = 438;
constexpr int kPanelHeight = 100;
constexpr int kKnobLeft[6] = {25, 94, 163, 232, 301, 370};
constexpr int kKnobTop = 31;
constexpr const char* kLabels[6] = {"Attack", "Release", "Threshold", "Slope", "Softness", "Makeup Gain"};

constexpr int kFrameSize = 64;
constexpr int kFrameCount = 43;
constexpr double kSweepDegrees = 270.0; // from 7:30 (value 0) clockwise to 4:30 (value 1)

struct Color
{
  double r, g, b, a;
};

Color Hex(unsigned rgb, double alpha = 1.0)
{
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

Color Mix(const Color& a, const Color& b, double t)
{
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Palette: graphite panel, warm amber for values, soft white for pointers and text.
const Color kPanelTop = Hex(0x30353c);
const Color kPanelBottom = Hex(0x1c1f23);
const Color kLabel = Hex(0xd3d8de);
const Color kTrack = Hex(0x121417);
const Color kAccent = Hex(0xf0a23b);
const Color kAccentLight = Hex(0xffc56e);
const Color kBodyTop = Hex(0x59616b);
const Color kBodyBottom = Hex(0x262a30);
const Color kCapTop = Hex(0x3a4048);
const Color kCapBottom = Hex(0x454c55);
const Color kPointer = Hex(0xf6f3ea);

struct Point
{
  double x, y;
};

double Length(double x, double y)
{
  return std::sqrt(x * x + y * y);
}

double SegmentDistance(Point p, Point a, Point b)
{
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return Length(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Float canvas of premultiplied RGBA.
class Canvas
{
public:
  Canvas(int width, int height)
    : mWidth(width)
    , mHeight(height)
    , mPixels(size_t(width) * height * 4, 0.0)
  {
  }

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Composites `color(x, y)` over the canvas wherever `distance(x, y)` (signed,
  // negative inside) says the shape is, with a one-pixel anti-aliased edge
  // (or a wider one for soft shapes such as shadows).
  void Paint(int x0, int y0, int x1, int y1, const std::function<double(Point)>& distance,
             const std::function<Color(Point)>& color, double softness = 1.0)
  {
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, mWidth);
    y1 = std::min(y1, mHeight);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
      {
        const Point p{x + 0.5, y + 0.5};
        const double coverage = std::clamp(0.5 - distance(p) / softness, 0.0, 1.0);
        if (coverage <= 0.0)
          continue;
        Blend(x, y, color(p), coverage);
      }
  }

  void Blend(int x, int y, const Color& c, double coverage)
  {
    double* px = &mPixels[(size_t(y) * mWidth + x) * 4];
    const double a = c.a * coverage;
    px[0] = c.r * a + px[0] * (1.0 - a);
    px[1] = c.g * a + px[1] * (1.0 - a);
    px[2] = c.b * a + px[2] * (1.0 - a);
    px[3] = a + px[3] * (1.0 - a);
  }

  // Straight 8-bit RGBA rows, as PNG stores them.
  std::vector<unsigned char> ToRgba8() const
  {
    std::vector<unsigned char> out(mPixels.size());
    for (size_t i = 0; i < mPixels.size(); i += 4)
    {
      const double a = mPixels[i + 3];
      for (int k = 0; k < 3; ++k)
      {
        const double v = a > 0.0 ? mPixels[i + k] / a : 0.0;
        out[i + k] = (unsigned char)std::lround(std::clamp(v, 0.0, 1.0) * 255.0);
      }
      out[i + 3] = (unsigned char)std::lround(std::clamp(a, 0.0, 1.0) * 255.0);
    }
    return out;
  }

private:
  int mWidth, mHeight;
  std::vector<double> mPixels;
};

// ---------------------------------------------------------------------------
// Stroke font. Glyphs are paths in font units: baseline at y = 0, y grows
// downward, capitals 7 units tall, lower case 5. Commands:
//   M x y                  move
//   L x y                  line to
//   E cx cy rx ry a0 a1    elliptic arc from angle a0 to a1 (degrees, 0 at the
//                          right, 90 at the top; a1 < a0 runs clockwise),
//                          joined to the current point
struct Glyph
{
  char ch;
  double advance;
  const char* path;
};

const Glyph kGlyphs[] = {
    {' ', 2.6, ""},
    {'A', 5.4, "M0 0 L2.7 -7 L5.4 0 M1 -2.4 L4.4 -2.4"},
    {'G', 6.2, "E3.2 -3.5 3.1 3.5 42 360 L3.5 -3.5"},
    {'M', 6.2, "M0 0 L0 -7 L3.1 -2.2 L6.2 -7 L6.2 0"},
    {'R', 4.6, "M0 0 L0 -7 L2.5 -7 E2.5 -5.1 1.95 1.9 90 -90 L0 -3.2 M2.3 -3.2 L4.6 0"},
    {'S', 4.6, "E2.3 -5.25 2.15 1.75 35 270 E2.3 -1.75 2.3 1.75 90 -145"},
    {'T', 5.0, "M0 -7 L5 -7 M2.5 -7 L2.5 0"},
    {'a', 4.6, "E2.25 -2.5 2.25 2.5 0 360 M4.5 -5 L4.5 0"},
    {'c', 4.3, "E2.4 -2.5 2.4 2.5 48 312"},
    {'d', 4.6, "E2.25 -2.5 2.25 2.5 0 360 M4.5 -7 L4.5 0"},
    {'e', 4.8, "M0.1 -2.5 L4.8 -2.5 E2.4 -2.5 2.4 2.5 0 318"},
    {'f', 3.2, "M1.2 0 L1.2 -5.6 E2.6 -5.6 1.4 1.4 180 40 M0 -4.9 L3.0 -4.9"},
    {'h', 4.2, "M0 -7 L0 0 M0 -3 E2.1 -3 2.1 2 180 0 L4.2 0"},
    {'i', 0.6, "M0.3 -5 L0.3 0 M0.3 -6.7 L0.3 -6.6"},
    {'k', 4.0, "M0 -7 L0 0 M3.8 -5 L0 -1.7 M1.35 -2.9 L4.0 0"},
    {'l', 0.6, "M0.3 -7 L0.3 0"},
    {'n', 4.2, "M0 -5 L0 0 M0 -3 E2.1 -3 2.1 2 180 0 L4.2 0"},
    {'o', 4.8, "E2.4 -2.5 2.4 2.5 0 360"},
    {'p', 4.6, "M0 -5 L0 2.2 E2.3 -2.5 2.3 2.5 180 -180"},
    {'r', 3.0, "M0 -5 L0 0 M0 -2.8 E2.5 -2.8 2.5 2.2 180 75"},
    {'s', 3.9, "E1.95 -3.75 1.85 1.25 25 270 E1.95 -1.25 1.95 1.25 90 -155"},
    {'t', 3.0, "M1.2 -6.4 L1.2 -1.1 E2.3 -1.1 1.1 1.1 180 270 L3.0 0 M0 -5 L3.0 -5"},
    {'u', 4.2, "M0 -5 L0 -2 E2.1 -2 2.1 2 180 360 M4.2 -5 L4.2 0"},
};

const Glyph& FindGlyph(char ch)
{
  for (const Glyph& g : kGlyphs)
    if (g.ch == ch)
      return g;
  std::fprintf(stderr, "image_generator: no glyph for '%c'\n", ch);
  std::exit(1);
}

// Turns a glyph path into line segments (font units, glyph origin at 0, 0).
std::vector<std::pair<Point, Point>> FlattenGlyph(const Glyph& glyph)
{
  std::vector<std::pair<Point, Point>> segments;
  const char* s = glyph.path;
  Point pen{0, 0};
  bool penDown = false;
  auto next = [&s]() { return std::strtod(s, const_cast<char**>(&s)); };
  while (*s)
  {
    const char cmd = *s++;
    if (cmd == ' ')
      continue;
    if (cmd == 'M')
    {
      pen = {next(), next()};
      penDown = true;
    }
    else if (cmd == 'L')
    {
      const Point to{next(), next()};
      segments.push_back({pen, to});
      pen = to;
    }
    else if (cmd == 'E')
    {
      const double cx = next(), cy = next(), rx = next(), ry = next(), a0 = next(), a1 = next();
      const int steps = std::max(8, int(std::fabs(a1 - a0) / 7.5));
      for (int i = 0; i <= steps; ++i)
      {
        const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0;
        const Point p{cx + rx * std::cos(a), cy - ry * std::sin(a)};
        if (i > 0 || penDown)
          segments.push_back({pen, p});
        pen = p;
      }
      penDown = true;
    }
    else
    {
      std::fprintf(stderr, "image_generator: bad glyph path for '%c'\n", glyph.ch);
      std::exit(1);
    }
  }
  return segments;
}

constexpr double kLetterGap = 1.05; // font units between glyphs

double TextWidthUnits(const char* text)
{
  double w = 0.0;
  for (const char* c = text; *c; ++c)
    w += FindGlyph(*c).advance + (c[1] ? kLetterGap : 0.0);
  return w;
}

// Draws `text` centred on `centreX` with its baseline at `baseline`.
void DrawText(Canvas& canvas, const char* text, double centreX, double baseline, double scale, double strokeWidth,
              const Color& color)
{
  std::vector<std::pair<Point, Point>> segments;
  double x = centreX - TextWidthUnits(text) * scale / 2.0;
  for (const char* c = text; *c; ++c)
  {
    const Glyph& g = FindGlyph(*c);
    for (const auto& seg : FlattenGlyph(g))
      segments.push_back({{x + seg.first.x * scale, baseline + seg.first.y * scale},
                          {x + seg.second.x * scale, baseline + seg.second.y * scale}});
    x += (g.advance + kLetterGap) * scale;
  }
  const double half = strokeWidth / 2.0;
  const int left = int(std::floor(centreX - TextWidthUnits(text) * scale / 2.0 - 2));
  const int right = int(std::ceil(x + 2));
  canvas.Paint(
      left, int(baseline - 8.5 * scale), right, int(baseline + 3.5 * scale),
      [&](Point p) {
        double d = 1e9;
        for (const auto& seg : segments)
          d = std::min(d, SegmentDistance(p, seg.first, seg.second));
        return d - half;
      },
      [&](Point) { return color; });
}

// ---------------------------------------------------------------------------
// Shapes

std::function<double(Point)> Circle(Point c, double r)
{
  return [=](Point p) { return Length(p.x - c.x, p.y - c.y) - r; };
}

// Angle in degrees measured clockwise from 12 o'clock.
Point OnCircle(Point c, double r, double degrees)
{
  const double a = degrees * kPi / 180.0;
  return {c.x + r * std::sin(a), c.y - r * std::cos(a)};
}

// A stroke of width `w` along the circle of radius `r` from angle `from` to
// `to` (clockwise from 12 o'clock, from <= to), with round caps.
std::function<double(Point)> Arc(Point c, double r, double w, double from, double to)
{
  const Point a = OnCircle(c, r, from), b = OnCircle(c, r, to);
  return [=](Point p) {
    double angle = std::atan2(p.x - c.x, -(p.y - c.y)) * 180.0 / kPi; // -180..180, clockwise from top
    double d;
    if (angle >= from && angle <= to)
      d = std::fabs(Length(p.x - c.x, p.y - c.y) - r);
    else
      d = std::min(Length(p.x - a.x, p.y - a.y), Length(p.x - b.x, p.y - b.y));
    return d - w / 2.0;
  };
}

std::function<double(Point)> Capsule(Point a, Point b, double w)
{
  return [=](Point p) { return SegmentDistance(p, a, b) - w / 2.0; };
}

std::function<double(Point)> RoundedRect(double x0, double y0, double x1, double y1, double radius)
{
  return [=](Point p) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const double hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    const double qx = std::fabs(p.x - cx) - hx, qy = std::fabs(p.y - cy) - hy;
    return Length(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
  };
}

std::function<Color(Point)> Solid(Color c)
{
  return [=](Point) { return c; };
}

std::function<Color(Point)> VerticalGradient(double y0, double y1, Color top, Color bottom)
{
  return [=](Point p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

// ---------------------------------------------------------------------------
// The images

void DrawKnobFrame(Canvas& canvas, int top, double value)
{
  const Point c{kFrameSize / 2.0, top + kFrameSize / 2.0};
  const int y0 = top, y1 = top + kFrameSize, x1 = kFrameSize;
  const double from = -kSweepDegrees / 2.0;
  const double angle = from + kSweepDegrees * value;

  // Value ring: dark track, amber up to the value.
  canvas.Paint(0, y0, x1, y1, Arc(c, 27.0, 3.4, from, -from), Solid(kTrack));
  if (value > 0.0)
    canvas.Paint(0, y0, x1, y1, Arc(c, 27.0, 2.4, from, angle),
                 [&](Point p) { return Mix(kAccent, kAccentLight, (c.y + 27 - p.y) / 54.0); });

  // Drop shadow, body with a lit top edge, slightly recessed cap.
  canvas.Paint(0, y0, x1, y1, Circle({c.x, c.y + 1.8}, 20.5), Solid(Hex(0x000000, 0.55)), 3.0);
  canvas.Paint(0, y0, x1, y1, Circle(c, 20.0), VerticalGradient(c.y - 20, c.y + 20, kBodyTop, kBodyBottom));
  canvas.Paint(0, y0, x1, y1, Circle(c, 17.2), VerticalGradient(c.y - 17, c.y + 17, kCapTop, kCapBottom));
  canvas.Paint(0, y0, x1, y1, Arc(c, 17.6, 0.8, -70, 70), Solid(Hex(0x000000, 0.25)));

  // Pointer from near the centre to the edge of the cap.
  const Point inner = OnCircle(c, 5.5, angle), outer = OnCircle(c, 15.5, angle);
  canvas.Paint(0, y0, x1, y1, Capsule({inner.x, inner.y + 0.8}, {outer.x, outer.y + 0.8}, 3.2),
               Solid(Hex(0x000000, 0.35)), 1.5);
  canvas.Paint(0, y0, x1, y1, Capsule(inner, outer, 2.6), Solid(kPointer));
}

Canvas DrawKnobStrip()
{
  Canvas strip(kFrameSize, kFrameSize * kFrameCount);
  for (int i = 0; i < kFrameCount; ++i)
    DrawKnobFrame(strip, i * kFrameSize, double(i) / (kFrameCount - 1));
  return strip;
}

Canvas DrawBackground()
{
  Canvas bg(kPanelWidth, kPanelHeight);
  const auto whole = [](Point) { return -1e9; };
  bg.Paint(0, 0, kPanelWidth, kPanelHeight, whole, VerticalGradient(0, kPanelHeight, kPanelTop, kPanelBottom));

  // Frame of the panel: a dark rim, a sheen along the top, an amber accent
  // at the left end of the knob row.
  const auto rim = RoundedRect(0, 0, kPanelWidth, kPanelHeight, 3);
  bg.Paint(
      0, 0, kPanelWidth, kPanelHeight, [&](Point p) { return std::fabs(rim(p) + 0.5) - 0.5; },
      Solid(Hex(0x000000, 0.6)));
  bg.Paint(
      0, 0, kPanelWidth, kPanelHeight,
      [](Point p) { return std::max(std::fabs(p.y - 1.5) - 0.5, 3.0 - std::min(p.x, kPanelWidth - p.x)); },
      Solid(Hex(0xffffff, 0.10)));
  bg.Paint(0, 0, 30, kPanelHeight, Capsule({11.5, 16}, {11.5, 88}, 2.0), Solid(kAccent));

  for (int i = 0; i < 6; ++i)
  {
    const double cx = kKnobLeft[i] + kFrameSize / 2.0, cy = kKnobTop + kFrameSize / 2.0;
    // Recessed well behind each knob, a hairline left of each column.
    bg.Paint(kKnobLeft[i], kKnobTop, kKnobLeft[i] + kFrameSize, kKnobTop + kFrameSize, Circle({cx, cy}, 30.8),
             VerticalGradient(cy - 31, cy + 31, Hex(0x15171a, 0.75), Hex(0x2c3137, 0.55)));
    const double x = kKnobLeft[i] - 2.5;
    bg.Paint(int(x) - 2, 14, int(x) + 3, 90, Capsule({x, 16}, {x, 88}, 1.0), Solid(Hex(0x000000, 0.28)));
    bg.Paint(int(x) - 1, 14, int(x) + 4, 90, Capsule({x + 1, 16}, {x + 1, 88}, 1.0), Solid(Hex(0xffffff, 0.05)));
    DrawText(bg, kLabels[i], cx, 23.5, 1.08, 1.3, kLabel);
  }
  return bg;
}

bool WritePng(const std::string& path, const Canvas& canvas)
{
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
  {
    std::perror(path.c_str());
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::fprintf(stderr, "image_generator: cannot write %s\n", path.c_str());
    return false;
  }
  const std::vector<unsigned char> rgba = canvas.ToRgba8();
  png_init_io(png, file);
  png_set_IHDR(png, info, canvas.Width(), canvas.Height(), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  for (int y = 0; y < canvas.Height(); ++y)
    png_write_row(png, &rgba[size_t(y) * canvas.Width() * 4]);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}
} // namespace

int main(int argc, char** argv)
{
  if (argc != 2)
  {
    std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
    return 2;
  }
  for (int i = 0; i < 6; ++i)
    if (TextWidthUnits(kLabels[i]) * 1.08 > 66.0)
    {
      std::fprintf(stderr, "image_generator: label \"%s\" is wider than its column\n", kLabels[i]);
      return 1;
    }
  const std::string dir = argv[1];
  const bool ok =
      WritePng(dir + "/Background.png", DrawBackground()) && WritePng(dir + "/KNB02uni43.png", DrawKnobStrip());
  return ok ? 0 : 1;
}
