// SetOf<E>: the class library's "set of" an enumeration with up to 32 elements, held as a
// bit mask (element n is bit n), which is also how published set properties travel as
// ordinal values.
#pragma once
#include <cstdint>
#include <initializer_list>

template <class E>
class SetOf {
public:
  constexpr SetOf() = default;
  constexpr SetOf(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  static constexpr SetOf FromBits(std::uint32_t bits) {
    SetOf s;
    s.bits_ = bits;
    return s;
  }

  constexpr std::uint32_t Bits() const { return bits_; }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr SetOf& Include(E e) { bits_ |= Bit(e); return *this; }
  constexpr SetOf& Exclude(E e) { bits_ &= ~Bit(e); return *this; }

  constexpr SetOf operator+(SetOf o) const { return FromBits(bits_ | o.bits_); }
  constexpr SetOf operator*(SetOf o) const { return FromBits(bits_ & o.bits_); }
  constexpr SetOf operator-(SetOf o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr SetOf& operator+=(SetOf o) { bits_ |= o.bits_; return *this; }
  constexpr SetOf& operator*=(SetOf o) { bits_ &= o.bits_; return *this; }
  constexpr SetOf& operator-=(SetOf o) { bits_ &= ~o.bits_; return *this; }
  constexpr bool operator==(const SetOf&) const = default;
  // Subset test, as the class library's "<=".
  constexpr bool operator<=(SetOf o) const { return (bits_ & ~o.bits_) == 0; }

private:
  static constexpr std::uint32_t Bit(E e) {
    auto n = static_cast<unsigned>(e);
    return n < 32 ? std::uint32_t(1) << n : 0;
  }
  std::uint32_t bits_ = 0;
};
