#pragma once

#include <bit>
#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// A list whose elements never move once added. The elements live in blocks
// that are never reallocated: the first block holds one element, each further
// one twice as many as the one before, up to kLargestBlock, so that a list of
// a few elements costs a block or two and a long list one allocation per
// kLargestBlock elements, not one per element. An empty list allocates
// nothing and a move allocates nothing, which matters here: a drawing with
// many block references makes a group, a layer and a colour group for each
// of them.
template <class T> class StableList {
 public:
  template <class Value, class List> class Iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;
    Iterator() = default;
    Iterator(List* list, std::size_t at) : list_(list), at_(at) {}
    reference operator*() const { return (*list_)[at_]; }
    pointer operator->() const { return &(*list_)[at_]; }
    reference operator[](difference_type n) const { return (*list_)[std::size_t(difference_type(at_) + n)]; }
    Iterator& operator++() {
      ++at_;
      return *this;
    }
    Iterator operator++(int) { return Iterator(list_, at_++); }
    Iterator& operator--() {
      --at_;
      return *this;
    }
    Iterator operator--(int) { return Iterator(list_, at_--); }
    Iterator& operator+=(difference_type n) {
      at_ = std::size_t(difference_type(at_) + n);
      return *this;
    }
    Iterator& operator-=(difference_type n) {
      at_ = std::size_t(difference_type(at_) - n);
      return *this;
    }
    friend Iterator operator+(Iterator a, difference_type n) { return a += n; }
    friend Iterator operator+(difference_type n, Iterator a) { return a += n; }
    friend Iterator operator-(Iterator a, difference_type n) { return a -= n; }
    friend difference_type operator-(const Iterator& a, const Iterator& b) {
      return difference_type(a.at_) - difference_type(b.at_);
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
    friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

   private:
    List* list_ = nullptr;
    std::size_t at_ = 0;
  };
  using value_type = T;
  using size_type = std::size_t;
  using reference = T&;
  using const_reference = const T&;
  using iterator = Iterator<T, StableList>;
  using const_iterator = Iterator<const T, const StableList>;

  StableList() = default;
  StableList(const StableList& other) {
    for (const T& item : other) push_back(item);
  }
  StableList& operator=(const StableList& other) {
    if (this != &other) {
      StableList copy(other);
      swap(copy);
    }
    return *this;
  }
  StableList(StableList&& other) noexcept
      : first_(std::exchange(other.first_, nullptr)),
        blocks_(std::move(other.blocks_)),
        size_(std::exchange(other.size_, 0)) {
    other.blocks_.clear();
  }
  StableList& operator=(StableList&& other) noexcept {
    if (this != &other) {
      clear();
      first_ = std::exchange(other.first_, nullptr);
      blocks_ = std::move(other.blocks_);
      other.blocks_.clear();
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~StableList() { clear(); }

  void swap(StableList& other) noexcept {
    std::swap(first_, other.first_);
    blocks_.swap(other.blocks_);
    std::swap(size_, other.size_);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // Destroys the elements and gives their blocks back.
  void clear() {
    for (std::size_t i = size_; i > 0; --i) std::destroy_at(&(*this)[i - 1]);
    size_ = 0;
    std::allocator<T> allocator;
    if (first_) allocator.deallocate(std::exchange(first_, nullptr), 1);
    for (std::size_t b = 0; b < blocks_.size(); ++b) allocator.deallocate(blocks_[b], blockCapacity(b + 1));
    blocks_.clear();
    blocks_.shrink_to_fit();
  }
  T& operator[](std::size_t i) { return *slot(i); }
  const T& operator[](std::size_t i) const { return *slot(i); }
  T& at(std::size_t i) {
    if (i >= size_) throw std::out_of_range("StableList::at");
    return (*this)[i];
  }
  const T& at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("StableList::at");
    return (*this)[i];
  }
  T& front() { return (*this)[0]; }
  const T& front() const { return (*this)[0]; }
  T& back() { return (*this)[size_ - 1]; }
  const T& back() const { return (*this)[size_ - 1]; }
  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }
  template <class... Args> T& emplace_back(Args&&... args) {
    const Place place = placeOf(size_);
    if (place.block == 0 && !first_) {
      first_ = std::allocator<T>().allocate(1);
    } else if (place.block == blocks_.size() + 1) {
      // Room for the block's pointer first, so that a failure leaks nothing.
      blocks_.reserve(blocks_.size() + 1);
      blocks_.push_back(std::allocator<T>().allocate(blockCapacity(place.block)));
    }
    T* made = std::construct_at(slot(size_), std::forward<Args>(args)...);
    ++size_;
    return *made;
  }
  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, size_); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, size_); }

 private:
  // Blocks double from one element up to this many.
  static constexpr std::size_t kGrowingBlocks = 9;
  static constexpr std::size_t kLargestBlock = std::size_t(1) << (kGrowingBlocks - 1);
  // Elements the growing blocks hold together.
  static constexpr std::size_t kGrowingElements = (std::size_t(1) << kGrowingBlocks) - 1;
  struct Place {
    std::size_t block, offset;
  };
  static Place placeOf(std::size_t i) {
    if (i < kGrowingElements) {
      const std::size_t block = std::size_t(std::bit_width(i + 1)) - 1;
      return {block, i + 1 - (std::size_t(1) << block)};
    }
    const std::size_t rest = i - kGrowingElements;
    return {kGrowingBlocks + rest / kLargestBlock, rest % kLargestBlock};
  }
  static std::size_t blockCapacity(std::size_t block) {
    return block < kGrowingBlocks ? std::size_t(1) << block : kLargestBlock;
  }

  T* slot(std::size_t i) const {
    const Place place = placeOf(i);
    return place.block == 0 ? first_ : blocks_[place.block - 1] + place.offset;
  }

  // The first block, of one element, is held here: most lists of the capture
  // hold one element, and need no list of blocks.
  T* first_ = nullptr;
  std::vector<T*> blocks_;  // the further blocks
  std::size_t size_ = 0;
};
