#pragma once
// The standard base64 alphabet, for the decoders that need their own rules
// about padding and errors.

namespace quillfern::shell {

/// The 6-bit value of a base64 symbol, or -1 for any other character.
constexpr int base64_value(unsigned char c) {
  if (c >= 'A' && c <= 'Z')
    return c - 'A';
  if (c >= 'a' && c <= 'z')
    return c - 'a' + 26;
  if (c >= '0' && c <= '9')
    return c - '0' + 52;
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  return -1;
}

} // namespace quillfern::shell
