// Joining walls and beams while a tool drags many of them: the ends of each
// floor list the dragged members belong to are hashed by position once, kept
// up to date as the dragged members move, and a moved member finds its
// partners there instead of scanning its whole floor list. The partners and
// the junctions made are those vlJoinWall and vlConnectBeam would give.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

struct JunctionMember;
struct List;
struct Vector;

class DragJoins {
 public:
  DragJoins();
  ~DragJoins();
  DragJoins(const DragJoins &) = delete;
  DragJoins &operator=(const DragJoins &) = delete;

  // Moves the element by d as vlMoveElement does; walls and beams are
  // re-joined through the index of their floor list.
  void move(void *element, const Vector *d);
  // Forgets every index (at the end of a gesture).
  void clear();

 private:
  class Index;
  Index *indexOf(JunctionMember *member);
  std::unordered_map<const List *, std::unique_ptr<Index>> indexes_;
};
