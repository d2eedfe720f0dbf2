// Byte-order accessors and the bounds-checked reader used for every byte that comes from a file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "model/zeropages.h"

namespace zelk {

// ---- raw accessors on memory the caller has already checked --------------------------------
inline uint16_t getBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline uint32_t getBE32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
inline uint16_t getLE16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t getLE32(const uint8_t* p) {
  return p[0] | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t getLE64(const uint8_t* p) {
  return static_cast<uint64_t>(getLE32(p)) | (static_cast<uint64_t>(getLE32(p + 4)) << 32);
}
inline void putBE16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v >> 8); p[1] = static_cast<uint8_t>(v); }
inline void putBE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24); p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);  p[3] = static_cast<uint8_t>(v);
}
inline void putLE16(uint8_t* p, uint16_t v) { p[0] = static_cast<uint8_t>(v); p[1] = static_cast<uint8_t>(v >> 8); }
inline void putLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);       p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16); p[3] = static_cast<uint8_t>(v >> 24);
}
inline void putLE64(uint8_t* p, uint64_t v) { putLE32(p, static_cast<uint32_t>(v)); putLE32(p + 4, static_cast<uint32_t>(v >> 32)); }

// A 16-bit value with its two bytes exchanged (big-endian fields held in memory).
// Sets every element of an array or vector of plain values to zero, a block of memory at a time
// and only where a block holds something. The font-wide stores hold 65,536 entries and are
// cleared for every font opened; element by element that is slow in instrumented (sanitizer,
// fuzzing) builds, and writing blocks that are zero already would give memory to pages never used.
template <class C>
void zeroFill(C& c) {
  static_assert(std::is_trivially_copyable_v<typename C::value_type>);
  zeroBytesLazily(static_cast<void*>(c.data()), sizeof(typename C::value_type) * c.size());
}

// Zeroes the first n entries of c (all when n is larger).
template <class C>
void zeroFirst(C& c, size_t n) {
  static_assert(std::is_trivially_copyable_v<typename C::value_type>);
  zeroBytesLazily(static_cast<void*>(c.data()), sizeof(typename C::value_type) * std::min(n, c.size()));
}

inline uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }
inline uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// ---- ByteReader: checked reads from an untrusted buffer --------------------------------------
// Every read checks offset and length. A failed read returns 0 (or an empty value), leaves the
// position where it was and sets a sticky failure flag; callers test ok() at their stage boundary.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : data_(v.data()), size_(v.size()) {}

  size_t size() const { return size_; }
  size_t pos() const { return pos_; }
  size_t remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  bool ok() const { return ok_; }
  void fail() { ok_ = false; }
  const uint8_t* data() const { return data_; }

  // Moves to an absolute offset; an offset beyond the end fails.
  bool seek(size_t off) {
    if (off > size_) { ok_ = false; return false; }
    pos_ = off;
    return true;
  }
  bool skip(size_t n) {
    if (!has(n)) { ok_ = false; return false; }
    pos_ += n;
    return true;
  }
  // True when n more bytes are available at the current position.
  bool has(size_t n) const { return pos_ <= size_ && n <= size_ - pos_; }
  // True when [off, off + n) lies inside the buffer.
  bool inRange(size_t off, size_t n) const { return off <= size_ && n <= size_ - off; }

  uint8_t u8() { return has(1) ? data_[pos_++] : failed<uint8_t>(); }
  int8_t s8() { return static_cast<int8_t>(u8()); }
  uint16_t u16be() { return take<uint16_t>(2, [](const uint8_t* p) { return getBE16(p); }); }
  int16_t s16be() { return static_cast<int16_t>(u16be()); }
  uint32_t u24be() {
    return take<uint32_t>(3, [](const uint8_t* p) { return (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]; });
  }
  uint32_t u32be() { return take<uint32_t>(4, [](const uint8_t* p) { return getBE32(p); }); }
  int32_t s32be() { return static_cast<int32_t>(u32be()); }
  uint16_t u16le() { return take<uint16_t>(2, [](const uint8_t* p) { return getLE16(p); }); }
  int16_t s16le() { return static_cast<int16_t>(u16le()); }
  uint32_t u32le() { return take<uint32_t>(4, [](const uint8_t* p) { return getLE32(p); }); }
  int32_t s32le() { return static_cast<int32_t>(u32le()); }
  uint64_t u64le() { return take<uint64_t>(8, [](const uint8_t* p) { return getLE64(p); }); }

  // Copies n bytes into dst; on failure dst is zero-filled.
  bool bytes(void* dst, size_t n) {
    if (!has(n)) { std::memset(dst, 0, n); ok_ = false; return false; }
    std::memcpy(dst, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  std::vector<uint8_t> vec(size_t n) {
    if (!has(n)) { ok_ = false; return {}; }
    std::vector<uint8_t> out(data_ + pos_, data_ + pos_ + n);
    pos_ += n;
    return out;
  }
  // A sub-reader over [off, off + n); an out-of-range window fails this reader and returns an empty one.
  ByteReader sub(size_t off, size_t n) {
    if (!inRange(off, n)) { ok_ = false; ByteReader r; r.ok_ = false; return r; }
    return ByteReader(data_ + off, n);
  }
  // Random access without moving the position.
  uint16_t peekU16be(size_t off) { return inRange(off, 2) ? getBE16(data_ + off) : failed<uint16_t>(); }
  uint32_t peekU32be(size_t off) { return inRange(off, 4) ? getBE32(data_ + off) : failed<uint32_t>(); }
  uint8_t peekU8(size_t off) { return inRange(off, 1) ? data_[off] : failed<uint8_t>(); }

 private:
  template <typename T, typename F>
  T take(size_t n, F f) {
    if (!has(n)) return failed<T>();
    T v = f(data_ + pos_);
    pos_ += n;
    return v;
  }
  template <typename T>
  T failed() { ok_ = false; return T{}; }

  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t pos_ = 0;
  bool ok_ = true;
};

// ---- ByteWriter: a growing output buffer --------------------------------------------------
class ByteWriter {
 public:
  std::vector<uint8_t>& buffer() { return buf_; }
  const std::vector<uint8_t>& buffer() const { return buf_; }
  size_t size() const { return buf_.size(); }

  void u8(uint8_t v) { buf_.push_back(v); }
  void u16be(uint16_t v) { uint8_t b[2]; putBE16(b, v); append(b, 2); }
  void u32be(uint32_t v) { uint8_t b[4]; putBE32(b, v); append(b, 4); }
  void u16le(uint16_t v) { uint8_t b[2]; putLE16(b, v); append(b, 2); }
  void u32le(uint32_t v) { uint8_t b[4]; putLE32(b, v); append(b, 4); }
  void u64le(uint64_t v) { uint8_t b[8]; putLE64(b, v); append(b, 8); }
  void append(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  void append(const std::vector<uint8_t>& v) { buf_.insert(buf_.end(), v.begin(), v.end()); }
  void zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
  // Pads with zeros to a multiple of `align`.
  void pad(size_t align) { while (buf_.size() % align) buf_.push_back(0); }
  void patchBE16(size_t off, uint16_t v) { putBE16(&buf_.at(off + 1) - 1, v); }
  void patchBE32(size_t off, uint32_t v) { (void)buf_.at(off + 3); putBE32(&buf_[off], v); }

 private:
  std::vector<uint8_t> buf_;
};

// UTF-16 text (name-table strings) as UTF-8; a surrogate pair becomes one character.
inline std::string utf8(const std::u16string& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t c = w[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace zelk
