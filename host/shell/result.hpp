#pragma once
// A value or a failure text, for fallible host functions.

#include <string>
#include <utility>
#include <variant>

namespace quillfern {

struct failure {
  std::string message;
};

template <class T> class result {
public:
  result(T value) : m_v(std::in_place_index<0>, std::move(value)) {}
  result(failure f) : m_v(std::in_place_index<1>, std::move(f)) {}

  bool ok() const { return m_v.index() == 0; }
  explicit operator bool() const { return ok(); }
  T &value() { return std::get<0>(m_v); }
  const T &value() const { return std::get<0>(m_v); }
  const std::string &error() const { return std::get<1>(m_v).message; }

private:
  std::variant<T, failure> m_v;
};

template <> class result<void> {
public:
  result() = default;
  result(failure f) : m_err(std::move(f.message)), m_failed(true) {}
  bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  const std::string &error() const { return m_err; }

private:
  std::string m_err;
  bool m_failed = false;
};

inline failure fail(std::string message) { return failure{std::move(message)}; }

} // namespace quillfern
