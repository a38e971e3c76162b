// The window rectangle a triangle can cover, worked out by hand for a 90-degree frustum (near 1,
// far 100) over a 100 x 100 viewport: in front, off screen, behind the eye, straddling the eye
// plane, past the far plane, larger than the screen, and projections that cannot divide.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/window_extent.h"

// Failures show the rectangle, not its bytes.
void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

namespace {

// Eye space is object space (identity modelview); x and y at depth -d reach the screen edge at +-d.
WindowProjection Frustum(GLint x = 0, GLint y = 0) {
  const double n = 1;
  const double f = 100;
  WindowProjection view{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},
                        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, (f + n) / (n - f), -1, 0, 0, 2 * f * n / (n - f), 0},
                        {x, y, 100, 100}};
  return view;
}

TEST(WindowExtent, TrianglesCoverWhatTheyProjectToWithAPixelOfMargin) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const PixelRect whole{0, 0, 100, 100};
  WindowProjection noDivide = Frustum();
  for (int k = 2; k < 16; ++k)
    if (k % 4 >= 2) noDivide.projection[k] = 0;  // depth and w 0 everywhere: inside every clip plane
  const struct {
    const char* name;
    WindowProjection view;
    std::vector<Vec3> points;
    PixelRect expected;
  } cases[] = {
      // x and y from -1.05 to 1.05 at depth 10 land on pixels 44.75 to 55.25.
      {"in front", Frustum(), {{-1.05f, -1.05f, -10}, {1.05f, -1.05f, -10}, {0, 1.05f, -10}}, {43, 43, 14, 14}},
      {"in front, viewport moved", Frustum(10, 20), {{-1.05f, -1.05f, -10}, {1.05f, -1.05f, -10}, {0, 1.05f, -10}},
       {53, 63, 14, 14}},
      {"right of the screen", Frustum(), {{20, -1, -10}, {30, -1, -10}, {25, 1, -10}}, {}},
      {"above the screen", Frustum(), {{-1, 11, -10}, {1, 11, -10}, {0, 30, -10}}, {}},
      {"behind the eye", Frustum(), {{-1, -1, 10}, {1, -1, 10}, {0, 1, 10}}, {}},
      {"between the eye and the near plane", Frustum(), {{-1, -1, -0.5f}, {1, -1, -0.5f}, {0, 1, -0.5f}}, {}},
      {"past the far plane", Frustum(), {{-1, -1, -200}, {1, -1, -200}, {0, 1, -200}}, {}},
      // Cut at the near plane (depth 1) at x 56.65 and 86.9; projecting the point behind the eye
      // as it is would put it left of the centre.
      {"straddling the eye", Frustum(), {{0.133f, 0.133f, -10}, {0.133f, 0.133f, 10}, {1.233f, 0.133f, -10}},
       {49, 49, 39, 9}},
      // In front at x 37.5; the sides towards the two points behind the eye meet the near plane at
      // x 64.3, y 51.5 and 58.4 (projected as they are, those points would land on the left edge).
      {"straddling, two points behind", Frustum(), {{-0.5f, 0.03f, -2}, {5, 0.03f, 5}, {5, 1, 5}}, {36, 49, 30, 11}},
      {"larger than the screen", Frustum(), {{-50, -50, -10}, {50, -50, -10}, {0, 50, -10}}, whole},
      {"two triangles, one off screen", Frustum(),
       {{-1.05f, -1.05f, -10}, {1.05f, -1.05f, -10}, {0, 1.05f, -10}, {20, -1, -10}, {30, -1, -10}, {25, 1, -10}},
       {43, 43, 14, 14}},
      {"two triangles apart", Frustum(),
       {{-1.05f, -1.05f, -10}, {1.05f, -1.05f, -10}, {0, 1.05f, -10}, {5.05f, 5.05f, -10}, {6.05f, 5.05f, -10},
        {5.05f, 6.05f, -10}},
       {43, 43, 39, 39}},
      {"no triangle", Frustum(), {{-1, -1, -10}, {1, -1, -10}}, {}},
      {"a projection without w", noDivide, {{-1.05f, -1.05f, -10}, {1.05f, -1.05f, -10}, {0, 1.05f, -10}}, whole},
      {"a point not a number", Frustum(), {{nan, -1, -10}, {1, -1, -10}, {0, 1, -10}}, whole},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TrianglesExtent(c.view, c.points.data(), c.points.size()), c.expected);
  }
}

TEST(WindowExtent, RectanglesMeetAndJoin) {
  const PixelRect a{0, 0, 10, 10};
  const PixelRect b{5, 8, 10, 10};
  EXPECT_EQ(Intersection(a, b), (PixelRect{5, 8, 5, 2}));
  EXPECT_EQ(BoundingRect(a, b), (PixelRect{0, 0, 15, 18}));
  EXPECT_TRUE(Intersection(a, {10, 0, 5, 5}).Empty());  // touching edges share no pixel
  EXPECT_EQ(BoundingRect(PixelRect{}, b), b);
  EXPECT_TRUE(Intersection(PixelRect{}, a).Empty());
}

}  // namespace
