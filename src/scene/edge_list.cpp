#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "scene/mesh_preparation.h"
#include "scene/position_groups.h"

// Two faces q and r share an edge when, walking the corners of q in order and for each the corners
// of r in order, the first two corner matches by position fall on different corners of q. That
// rule depends only on which position classes each face holds and how often, so faces are indexed
// by those classes, and each face looks only at lists whose every member shares an edge with it.
// The lists are kept in face order and merged, which visits partners in the order of the pairwise
// walk. Every partner visited adds a record or finds the record of the same pair already made,
// and the list holds at most three records per face, so the whole pass is linear in the faces
// however many of them meet at one position or lie on top of each other.

namespace {

using CornerClasses = std::array<int32_t, 3>;
using FaceList = std::vector<int32_t>;

// The kinds of list a face is filed under; a face is either of three distinct classes, of one
// class twice and another once ("double" and "single"), or of one class three times.
enum class ListKind : uint64_t {
  kPairOfThree,   // faces of three distinct classes holding both u and v (u < v)
  kDoubleSingle,  // faces holding u twice and v once
  kClassOfThree,  // faces of three distinct classes holding u
  kSingleOfTwo,   // faces holding u once and another class twice
};

uint64_t ListKey(ListKind kind, int32_t u, int32_t v = 0) {
  return (static_cast<uint64_t>(kind) << 62) | (static_cast<uint64_t>(u) << 31) |
         static_cast<uint64_t>(v);
}

uint64_t PairOfThreeKey(int32_t u, int32_t v) {
  return ListKey(ListKind::kPairOfThree, std::min(u, v), std::max(u, v));
}

// The class a face holds twice, or -1.
int32_t DoubleClass(const CornerClasses& c) {
  if (c[0] == c[1] || c[0] == c[2]) return c[0];
  return c[1] == c[2] ? c[1] : -1;
}

bool AllDistinct(const CornerClasses& c) { return c[0] != c[1] && c[0] != c[2] && c[1] != c[2]; }

struct FaceLists {
  std::unordered_map<uint64_t, FaceList> lists;
  // Per kSingleOfTwo list: for each entry, the next entry whose double class differs, so that a
  // run of faces to be left out is stepped over at once.
  std::unordered_map<uint64_t, FaceList> skips;
};

// Classes below zero stand for corners naming no vertex: they match nothing and are filed nowhere.
FaceLists FileFaces(const std::vector<CornerClasses>& corners) {
  FaceLists index;
  for (int32_t f = 0; f < static_cast<int32_t>(corners.size()); ++f) {
    const CornerClasses& c = corners[f];
    if (AllDistinct(c)) {
      for (int a = 0; a < 3; ++a) {
        const int32_t u = c[a];
        const int32_t v = c[(a + 1) % 3];
        if (u >= 0) index.lists[ListKey(ListKind::kClassOfThree, u)].push_back(f);
        if (u >= 0 && v >= 0) index.lists[PairOfThreeKey(u, v)].push_back(f);
      }
      continue;
    }
    const int32_t twice = DoubleClass(c);
    const int32_t once = c[0] ^ c[1] ^ c[2] ^ twice ^ twice;
    if (twice == once || twice < 0 || once < 0) continue;
    index.lists[ListKey(ListKind::kDoubleSingle, twice, once)].push_back(f);
    index.lists[ListKey(ListKind::kSingleOfTwo, once)].push_back(f);
  }
  for (const auto& [key, list] : index.lists) {
    if (key >> 62 != static_cast<uint64_t>(ListKind::kSingleOfTwo)) continue;
    FaceList& skip = index.skips[key];
    skip.resize(list.size());
    for (size_t i = list.size(); i-- > 0;) {
      const bool last = i + 1 == list.size();
      skip[i] = static_cast<int32_t>(
          !last && DoubleClass(corners[list[i]]) == DoubleClass(corners[list[i + 1]]) ? skip[i + 1]
                                                                                      : i + 1);
    }
  }
  return index;
}

// One list walked in order, leaving out the faces whose double class is `excluded` (when >= 0).
struct Cursor {
  const FaceList* list = nullptr;
  const FaceList* skip = nullptr;
  size_t position = 0;
  int32_t excluded = -1;

  bool Done() const { return position >= list->size(); }
  int32_t Face() const { return (*list)[position]; }
  void Settle(const std::vector<CornerClasses>& corners) {
    if (excluded >= 0 && !Done() && DoubleClass(corners[Face()]) == excluded) {
      position = static_cast<size_t>((*skip)[position]);
    }
  }
};

// The lists to merge for q: together they hold exactly the faces that share an edge with q,
// which follow from how q repeats its classes.
void PartnerLists(const FaceLists& index, const CornerClasses& q, std::vector<Cursor>& cursors) {
  cursors.clear();
  auto add = [&](uint64_t key, int32_t excluded = -1) {
    const auto found = index.lists.find(key);
    if (found == index.lists.end()) return;
    Cursor cursor{&found->second, nullptr, 0, excluded};
    if (excluded >= 0) cursor.skip = &index.skips.at(key);
    cursors.push_back(cursor);
  };
  if (AllDistinct(q)) {
    // Any face of three classes holding two of q's; a face holding one of q's classes twice and
    // another once only when the single one comes first in q.
    add(PairOfThreeKey(q[0], q[1]));
    add(PairOfThreeKey(q[0], q[2]));
    add(PairOfThreeKey(q[1], q[2]));
    add(ListKey(ListKind::kDoubleSingle, q[1], q[0]));
    add(ListKey(ListKind::kDoubleSingle, q[2], q[0]));
    add(ListKey(ListKind::kDoubleSingle, q[2], q[1]));
  } else if (q[1] == q[2] && q[0] != q[1]) {
    // q = (y, x, x): r holds y once and x, or holds x once and no y.
    const int32_t y = q[0];
    const int32_t x = q[1];
    add(ListKey(ListKind::kClassOfThree, x));
    add(ListKey(ListKind::kDoubleSingle, x, y));
    add(ListKey(ListKind::kSingleOfTwo, x), y);
  } else {
    // q's first class comes again later: any face holding it exactly once.
    add(ListKey(ListKind::kClassOfThree, q[0]));
    add(ListKey(ListKind::kSingleOfTwo, q[0]));
  }
}

// The first two corner matches (q outer, r inner); a shared edge when their q-corners differ.
bool SharedCorners(const CornerClasses& q, const CornerClasses& r, int& s1, int& s2) {
  int found = 0;
  for (int s = 0; s < 3 && found < 2; ++s) {
    for (int p = 0; p < 3 && found < 2; ++p) {
      if (q[s] != r[p]) continue;
      (found == 0 ? s1 : s2) = s;
      ++found;
    }
  }
  return found == 2 && s1 != s2;
}

// Pair records as stored, 16 bits a face: a record only counts as the pair {q, r} when its stored
// numbers compare equal to q and r and its second number is no border mark, as in the pairwise
// walk.
struct PairRecords {
  std::unordered_set<uint32_t> stored;

  static uint32_t Key(uint16_t a, uint16_t b) { return (static_cast<uint32_t>(a) << 16) | b; }
  void Add(EdgeRecord e) {
    if (e.faceB < kBorderEdge) stored.insert(Key(e.faceA, e.faceB));
  }
  bool Holds(int32_t a, int32_t b) const {
    return a <= 0xFFFF && b < kBorderEdge &&
           stored.count(Key(static_cast<uint16_t>(a), static_cast<uint16_t>(b))) > 0;
  }
  bool HoldsEither(int32_t q, int32_t r) const { return Holds(q, r) || Holds(r, q); }
};

// Border records from the per-corner counts of shared edges. For a face that shares exactly one
// edge this walk marks that edge instead of the two open ones; the shadow data of existing
// productions was made with this layout, so it is kept.
void AppendBorders(SceneObject& object, int32_t q, std::array<int, 3> count, size_t capacity) {
  for (int c = 0; c < 3; ++c) {
    for (int d = 0; d < 3; ++d) {
      if (c == d || count[c] >= 2 || count[d] >= 2) continue;
      ++count[c];
      ++count[d];
      const int slot = (c + d == 2 && c != 1) ? 2 : std::min(c, d);
      if (object.edges.size() < capacity) {
        object.edges.push_back(
            {static_cast<uint16_t>(q), static_cast<uint16_t>(kBorderEdge + slot)});
      }
    }
  }
}

}  // namespace

void BuildEdgeList(SceneObject& object) {
  if (object.dummy) return;
  const size_t capacity = 3 * static_cast<size_t>(object.faceCount);
  object.edges.clear();
  object.edges.reserve(capacity);
  const std::vector<int32_t> first = FirstEqualPosition(object.vertices, object.vertexCount);
  std::vector<CornerClasses> corners(object.faceCount);
  for (int32_t f = 0; f < object.faceCount; ++f) {
    for (int k = 0; k < 3; ++k) {
      const int32_t index = object.faces[f][k];
      corners[f][k] = (index >= 0 && index < object.vertexCount) ? first[index] : -1 - k;
    }
  }
  const FaceLists index = FileFaces(corners);
  PairRecords pairs;
  std::vector<Cursor> cursors;
  // Once the list is full nothing more can be added, so the walk ends there.
  for (int32_t q = 0; q < object.faceCount && object.edges.size() < capacity; ++q) {
    // A face naming a vertex the mesh lacks has no edges to offer; the loader never keeps one.
    if (std::any_of(corners[q].begin(), corners[q].end(), [](int32_t c) { return c < 0; }))
      continue;
    PartnerLists(index, corners[q], cursors);
    std::array<int, 3> shared{};
    int32_t previous = -1;
    while (object.edges.size() < capacity) {
      Cursor* next = nullptr;
      for (Cursor& cursor : cursors) {
        cursor.Settle(corners);
        if (!cursor.Done() && (next == nullptr || cursor.Face() < next->Face())) next = &cursor;
      }
      if (next == nullptr) break;
      const int32_t r = next->Face();
      ++next->position;
      // A face of three classes holding all of q's is on three of the lists.
      if (r == previous || r == q) continue;
      previous = r;
      int s1 = 0;
      int s2 = 0;
      if (!SharedCorners(corners[q], corners[r], s1, s2)) continue;
      if (!pairs.HoldsEither(q, r)) {
        const EdgeRecord record{static_cast<uint16_t>(q), static_cast<uint16_t>(r)};
        object.edges.push_back(record);
        pairs.Add(record);
      }
      ++shared[s1];
      ++shared[s2];
    }
    AppendBorders(object, q, shared, capacity);
  }
  object.edges.shrink_to_fit();
  object.edgeCount = static_cast<int32_t>(object.edges.size());
}
