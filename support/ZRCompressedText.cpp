#include "support/ZRCompressedText.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <zlib.h>

#include "support/ZRException.h"

namespace {

constexpr char kMagic[] = "{ZRSCOMPRESSED}";
constexpr std::size_t kStepSize = 32768;
// deflate never reaches a ratio above about 1032:1; no honest stream expands more.
constexpr std::size_t kMaxInflateRatio = 1032;

std::size_t& ExpandLimit() {
  static std::size_t limit = kDefaultExpandLimit;
  return limit;
}

bool Deflate(std::string_view text, std::string& out) {
  if (text.size() > UINT_MAX) return false;
  z_stream stream{};
  if (deflateInit(&stream, 9) != Z_OK) return false;
  out.resize(text.size());
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // One call must finish the stream within as many bytes as the text has.
  int rc = deflate(&stream, Z_FINISH);
  std::size_t produced = stream.total_out;
  if (rc != Z_STREAM_END) {
    deflateEnd(&stream);
    return false;
  }
  if (deflateEnd(&stream) != Z_OK) return false;
  out.resize(produced);
  return true;
}

// Inflates in steps of at most 32 KB straight into the result; false when the
// stream is damaged, incomplete, yields nothing or grows beyond the limit.
bool Inflate(std::string_view data, std::size_t sizeHint, std::string& out) {
  const std::size_t limit = ExpandLimit();
  if (data.size() > UINT_MAX) return false;
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());

  // The stored hint usually lets one buffer hold the text; it is only a hint,
  // so it is bounded by what the data can possibly expand to and by the limit.
  std::size_t capacity = sizeHint > 0 ? sizeHint * 1024 + 1 : kStepSize;
  capacity = std::min({capacity, data.size() * kMaxInflateRatio + 1024, limit + 1});
  std::size_t length = 0;
  bool ok = false;
  try {
    out.resize(capacity);
    for (;;) {
      if (length == out.size()) {
        if (out.size() > limit) break;  // the limit is reached and more is coming
        out.resize(std::min(out.size() * 2, limit + 1));
      }
      const std::size_t room = std::min(kStepSize, out.size() - length);
      stream.next_out = reinterpret_cast<Bytef*>(out.data() + length);
      stream.avail_out = static_cast<uInt>(room);
      int rc = inflate(&stream, Z_PARTIAL_FLUSH);
      const std::size_t produced = room - stream.avail_out;
      length += produced;
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) break;
      if (length > limit) break;
      if (rc == Z_STREAM_END) {
        ok = length > 0;
        break;
      }
      // No progress possible: the input ended before the stream did.
      if (rc == Z_BUF_ERROR || (produced == 0 && stream.avail_in == 0)) break;
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  } catch (const std::length_error&) {
    ok = false;
  }
  if (inflateEnd(&stream) != Z_OK) ok = false;
  if (ok) out.resize(length);
  return ok;
}

int TwoDigits(char a, char b) {
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

}  // namespace

bool IsCompressedText(std::string_view text, int* version) {
  if (version) *version = 0;
  if (text.size() <= static_cast<std::size_t>(kCompressedHeaderLength)) return false;
  if (text.compare(0, kCompressedMagicLength, kMagic) != 0) return false;
  if (text[15] != '{' || text[18] != '}') return false;
  if (version) *version = TwoDigits(text[16], text[17]);
  return true;
}

bool DeflateLongText(std::string_view text, ZRString& target) {
  if (text.size() <= static_cast<std::size_t>(kCompressMinimumLength)) return false;
  std::string compressed;
  try {
    if (!Deflate(text, compressed)) return false;
    std::string escaped;
    escaped.reserve(compressed.size() + compressed.size() / 64 + 16);
    for (char c : compressed) {
      if (c == '\\') {
        escaped += "\\\\";
      } else if (c == '\0') {
        escaped += "\\0";
      } else {
        escaped.push_back(c);
      }
    }
    // Every byte escaped leaves no room in a buffer of twice the size.
    if (escaped.size() >= 2 * compressed.size()) return false;
    target.assign(std::move(escaped));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void CompressLongTextTo(const ZRString& text, ZRString& target, int mode) {
  ZRString data;
  if (mode != 1 || IsCompressedText(text) || !DeflateLongText(text, data)) {
    if (&target != &text) target = text;
    return;
  }
  std::size_t units = text.size() / 1024;
  unsigned hint = units >= 99999 ? 0u : static_cast<unsigned>(units + 1);
  char header[kCompressedHeaderLength + 1];
  std::snprintf(header, sizeof header, "%s{%s}{%05u}{", kMagic, "01", hint);
  // The preview is a display aid only; a zero byte in it would cut the stored
  // text short, so it shows as a blank.
  std::string preview = text.substr(0, 15);
  std::replace(preview.begin(), preview.end(), '\0', ' ');
  ZRString result;
  try {
    result.reserve(kCompressedHeaderLength + data.size() + 1);
    result.append(header);
    result.append(preview);
    result.push_back('}');
    result.append(data);
  } catch (const std::bad_alloc&) {
    RaiseMemAllocError(static_cast<int>(std::min<std::size_t>(INT_MAX, kCompressedHeaderLength + data.size() + 1)));
  }
  target = std::move(result);
}

bool ExpandLongTextTo(const ZRString& text, ZRString& target) {
  int version = 0;
  if (!IsCompressedText(text, &version) || version != 1) {
    if (&target != &text) target = text;
    return false;
  }
  std::size_t hint = 0;
  for (int i = 20; i < 25; ++i) {
    char c = text[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') {
      hint = 0;
      break;
    }
    hint = hint * 10 + static_cast<std::size_t>(c - '0');
  }
  std::string data;
  std::string expanded;
  try {
    data.reserve(text.size() - kCompressedHeaderLength);
    std::size_t i = kCompressedHeaderLength;
    while (i < text.size()) {
      const void* hit = std::memchr(text.data() + i, '\\', text.size() - i);
      const std::size_t at = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
      data.append(text, i, at - i);
      if (at >= text.size()) break;
      if (at + 1 < text.size()) {
        const char c = text[at + 1];
        data.push_back(c == '0' ? '\0' : c);
        i = at + 2;
      } else {
        data.push_back('\\');  // a lone backslash at the end stands for itself
        i = at + 1;
      }
    }
  } catch (const std::bad_alloc&) {
    if (&target != &text) target = text;
    return false;
  }
  if (!Inflate(data, hint, expanded)) {
    if (&target != &text) target = text;
    return false;
  }
  target.assign(std::move(expanded));
  return true;
}

bool ExpandLongText(ZRString& text) { return ExpandLongTextTo(text, text); }

std::size_t SetExpandLimit(std::size_t limit) {
  std::size_t previous = ExpandLimit();
  ExpandLimit() = limit;
  return previous;
}

bool ZRString::IsCompressed(int* version) const { return IsCompressedText(*this, version); }

void ZRString::CompressLongText(int mode) { CompressLongTextTo(*this, *this, mode); }
