// Basic types of the class library: components with an owner, notify events,
// string lists and rectangles.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class TObject {
 public:
  virtual ~TObject() = default;
};

// A method reference that receives the sending component. Unassigned when empty.
using TNotifyEvent = std::function<void(TObject* sender)>;

enum TAlignment : unsigned char { taLeftJustify, taRightJustify, taCenter };

// The component state flag that matters here: csLoading is set while a component's
// published properties are being restored from saved settings.
enum TComponentStateFlag : unsigned { csLoading = 1u << 0 };

// A component may have an owner; the owner does not free it here (no component in
// this program relies on ownership for its lifetime).
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner) : owner_(owner) {}
  TComponent* Owner() const { return owner_; }
  unsigned ComponentState() const { return state_; }

  // Brackets the restoring of published properties; between the two calls the
  // component is in the csLoading state.
  void BeginLoading() { state_ |= csLoading; }
  void EndLoading() { state_ &= ~csLoading; }

 private:
  TComponent* owner_;
  unsigned state_ = 0;
};

// An ordered list of byte strings.
class TStringList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
  std::string& operator[](int index) { return items_[static_cast<std::size_t>(index)]; }
  void Add(std::string s) { items_.push_back(std::move(s)); }
  void Clear() { items_.clear(); }
  void Assign(const TStringList& other) { items_ = other.items_; }
  std::vector<std::string>& Items() { return items_; }
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
};
using TStrings = TStringList;

struct TRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};
