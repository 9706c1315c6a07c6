// Which drop-down list position stands for which control set, when a list
// filled by FillControlSetList leaves out the set at index `omit` (-1 for
// none left out). Pure arithmetic, shared by every dialog with a set list.
#pragma once

// The set that list position `position` stands for; -1 stays -1.
constexpr int SetOfPosition(int position, int omit) {
  return position < 0 ? -1 : (omit >= 0 && position >= omit) ? position + 1 : position;
}

// The list position of set `set`, or -1 when it is the one left out (or -1).
constexpr int PositionOfSet(int set, int omit) {
  return (set < 0 || set == omit) ? -1 : (omit >= 0 && set > omit) ? set - 1 : set;
}
