#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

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

// List keys to list numbers, by open addressing: a lookup per face and list kind must not chase
// pointers through a node per key. The table grows with the keys, not with the faces, so that a
// stack of identical faces needs only a few slots.
constexpr uint64_t kNoKey = ~uint64_t{0};  // no list key has every bit set

struct ListNumbers {
  std::vector<uint64_t> keys = std::vector<uint64_t>(16, kNoKey);
  std::vector<int32_t> numbers = std::vector<int32_t>(16, -1);
  int32_t count = 0;
};

// The slot holding the key, or the empty slot where it would go.
size_t KeySlot(const ListNumbers& table, uint64_t key) {
  uint64_t h = key + 0x9E3779B97F4A7C15ull;
  h = (h ^ (h >> 30)) * 0xBF58476D1CE4E5B9ull;
  h = (h ^ (h >> 27)) * 0x94D049BB133111EBull;
  const size_t mask = table.keys.size() - 1;
  for (size_t slot = (h ^ (h >> 31)) & mask;; slot = (slot + 1) & mask) {
    if (table.keys[slot] == key || table.keys[slot] == kNoKey) return slot;
  }
}

// The key's number, or -1.
int32_t FindListNumber(const ListNumbers& table, uint64_t key) {
  const size_t slot = KeySlot(table, key);
  return table.keys[slot] == key ? table.numbers[slot] : -1;
}

// The key's number, giving it the next one when it is new; the table stays at most half full.
int32_t AddListNumber(ListNumbers& table, uint64_t key) {
  size_t slot = KeySlot(table, key);
  if (table.keys[slot] == key) return table.numbers[slot];
  if (2 * (static_cast<size_t>(table.count) + 1) > table.keys.size()) {
    ListNumbers grown;
    grown.keys.assign(2 * table.keys.size(), kNoKey);
    grown.numbers.assign(grown.keys.size(), -1);
    grown.count = table.count;
    for (size_t i = 0; i < table.keys.size(); ++i) {
      if (table.keys[i] == kNoKey) continue;
      const size_t to = KeySlot(grown, table.keys[i]);
      grown.keys[to] = table.keys[i];
      grown.numbers[to] = table.numbers[i];
    }
    table = std::move(grown);
    slot = KeySlot(table, key);
  }
  table.keys[slot] = key;
  table.numbers[slot] = table.count;
  return table.count++;
}

// All lists in one array, each list's faces in face order.
struct FaceLists {
  ListNumbers numbers;
  std::vector<int32_t> start;  // per list, offset into faces; one extra entry at the end
  std::vector<int32_t> faces;
  // Per entry, the offset of the next entry of its list whose double class differs, so that a
  // run of faces to be left out is stepped over at once.
  std::vector<int32_t> skip;
};

// The keys a face is filed under. Classes below zero stand for corners naming no vertex: they
// match nothing and are filed nowhere.
template <typename Visit>
void ForEachListOf(const CornerClasses& c, Visit visit) {
  if (AllDistinct(c)) {
    for (int a = 0; a < 3; ++a) {
      const int32_t u = c[a];
      const int32_t v = c[(a + 1) % 3];
      if (u >= 0) visit(ListKey(ListKind::kClassOfThree, u));
      if (u >= 0 && v >= 0) visit(PairOfThreeKey(u, v));
    }
    return;
  }
  const int32_t twice = DoubleClass(c);
  const int32_t once = c[0] ^ c[1] ^ c[2] ^ twice ^ twice;
  if (twice == once || twice < 0 || once < 0) return;
  visit(ListKey(ListKind::kDoubleSingle, twice, once));
  visit(ListKey(ListKind::kSingleOfTwo, once));
}

FaceLists FileFaces(const std::vector<CornerClasses>& corners) {
  FaceLists index;
  const int32_t faceCount = static_cast<int32_t>(corners.size());
  std::vector<int32_t> filed;  // list number per entry, in face order
  filed.reserve(6 * corners.size());
  for (int32_t f = 0; f < faceCount; ++f) {
    ForEachListOf(corners[f],
                  [&](uint64_t key) { filed.push_back(AddListNumber(index.numbers, key)); });
  }
  const size_t lists = static_cast<size_t>(index.numbers.count);
  index.start.assign(lists + 1, 0);
  for (int32_t id : filed) ++index.start[id + 1];
  for (size_t l = 0; l < lists; ++l) index.start[l + 1] += index.start[l];
  index.faces.resize(filed.size());
  std::vector<int32_t> fill(index.start.begin(), index.start.end() - 1);
  size_t entry = 0;
  for (int32_t f = 0; f < faceCount; ++f) {
    ForEachListOf(corners[f], [&](uint64_t) { index.faces[fill[filed[entry++]]++] = f; });
  }
  index.skip.resize(index.faces.size());
  for (size_t l = 0; l < lists; ++l) {
    for (int32_t i = index.start[l + 1]; i-- > index.start[l];) {
      const bool last = i + 1 == index.start[l + 1];
      index.skip[i] = !last && DoubleClass(corners[index.faces[i]]) ==
                                   DoubleClass(corners[index.faces[i + 1]])
                          ? index.skip[i + 1]
                          : i + 1;
    }
  }
  return index;
}

// One list walked in order, leaving out the faces whose double class is `excluded` (when >= 0).
struct Cursor {
  int32_t position = 0;
  int32_t end = 0;
  int32_t excluded = -1;

  bool Done() const { return position >= end; }
  void Settle(const FaceLists& index, const std::vector<CornerClasses>& corners) {
    if (excluded >= 0 && !Done() && DoubleClass(corners[index.faces[position]]) == excluded) {
      position = index.skip[position];
    }
  }
};

// The lists to merge for q: together they hold exactly the faces that share an edge with q,
// which follow from how q repeats its classes.
void PartnerLists(const FaceLists& index, const CornerClasses& q, std::vector<Cursor>& cursors) {
  cursors.clear();
  auto add = [&](uint64_t key, int32_t excluded = -1) {
    const int32_t list = FindListNumber(index.numbers, key);
    if (list < 0) return;
    cursors.push_back({index.start[list], index.start[list + 1], excluded});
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

bool NamesVerticesOnly(const CornerClasses& c) {
  return std::none_of(c.begin(), c.end(), [](int32_t k) { return k < 0; });
}

// Whether the walk at face q finds a record of the pair {q, r} among the pair records. Only an
// earlier face r can have made one, (r, q), when its own walk found q; the list was not full
// then, as it is not full now. Face numbers fit the 16 bits of a record (3DS counts faces in 16
// bits), and a record whose second face number reads as a border mark does not count as a pair.
bool PairRecorded(const std::vector<CornerClasses>& corners, int32_t r, int32_t q) {
  int s1 = 0;
  int s2 = 0;
  return r < q && q < kBorderEdge && NamesVerticesOnly(corners[r]) &&
         SharedCorners(corners[r], corners[q], s1, s2);
}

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
        object.edges.push_back({static_cast<uint16_t>(q), static_cast<uint16_t>(kBorderEdge + slot)});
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
  std::vector<Cursor> cursors;
  // Once the list is full nothing more can be added, so the walk ends there.
  for (int32_t q = 0; q < object.faceCount && object.edges.size() < capacity; ++q) {
    // A face naming a vertex the mesh lacks has no edges to offer; the loader never keeps one.
    if (!NamesVerticesOnly(corners[q])) continue;
    PartnerLists(index, corners[q], cursors);
    std::array<int, 3> shared{};
    int32_t previous = -1;
    while (object.edges.size() < capacity) {
      Cursor* next = nullptr;
      for (Cursor& cursor : cursors) {
        cursor.Settle(index, corners);
        if (cursor.Done()) continue;
        if (next == nullptr || index.faces[cursor.position] < index.faces[next->position]) {
          next = &cursor;
        }
      }
      if (next == nullptr) break;
      const int32_t r = index.faces[next->position++];
      // A face of three classes holding all of q's is on three of the lists.
      if (r == previous || r == q) continue;
      previous = r;
      int s1 = 0;
      int s2 = 0;
      if (!SharedCorners(corners[q], corners[r], s1, s2)) continue;
      if (!PairRecorded(corners, r, q)) {
        object.edges.push_back({static_cast<uint16_t>(q), static_cast<uint16_t>(r)});
      }
      ++shared[s1];
      ++shared[s2];
    }
    AppendBorders(object, q, shared, capacity);
  }
  object.edges.shrink_to_fit();
  object.edgeCount = static_cast<int32_t>(object.edges.size());
}
