/*
 * Expands a printf-style format from an array of tagged values rather than C varargs.
 * FormatChecked copies plain text, parses each directive and compares its conversion letter with
 * the kind of the next value. Only a matching pair reaches AppendFormatChecked, which rebuilds the
 * directive with a length that fits the value and lets snprintf do the work. Whatever cannot be
 * filled stays in the output as text.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "support/ZRString.h"

namespace korvel {
namespace {

bool IsFlag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Formats one value with a conversion directive that holds only flags, width,
// precision and the given conversion letter (no length modifier): the type
// handed to snprintf is always the one the letter expects.
template <class T>
void AppendFormatChecked(std::string& out, const std::string& directive, T value) {
  // The first call only measures; the second writes into a buffer with one extra byte for the
  // terminator, which the resize then drops. On a negative result nothing is appended, yet the
  // caller still counts the value as used.
  int n = std::snprintf(nullptr, 0, directive.c_str(), value);
  if (n < 0) return;
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(buffer.data(), buffer.size(), directive.c_str(), value);
  buffer.resize(static_cast<size_t>(n));
  out += buffer;
}

}  // namespace

// Values are taken strictly in order, one per recognised conversion; "%%" takes none, and values
// left over at the end are ignored.
std::string FormatChecked(std::string_view format, const FormatArg* args, int count) {
  std::string out;
  out.reserve(format.size());
  int next = 0;
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c != '%') {
      out.push_back(c);
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out.push_back('%');
      i += 2;
      continue;
    }
    // Parse "%[flags][width][.precision][length]conversion".
    const size_t begin = i;
    size_t j = i + 1;
    std::string directive = "%";
    while (j < format.size() && IsFlag(format[j])) directive.push_back(format[j++]);
    // A leading 0 has already gone to the flags, so "%05d" has width 5. At most four digits are
    // taken here.
    size_t digits = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 4) {
      directive.push_back(format[j++]);
      ++digits;
    }
    // A fifth digit makes the directive invalid: "%12345d" comes out unchanged and uses up no
    // value.
    bool valid = !(j < format.size() && format[j] >= '0' && format[j] <= '9');
    if (valid && j < format.size() && format[j] == '.') {
      directive.push_back(format[j++]);
      digits = 0;
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && digits < 4) {
        directive.push_back(format[j++]);
        ++digits;
      }
      valid = !(j < format.size() && format[j] >= '0' && format[j] <= '9');
    }
    // Length modifiers are read but not passed on: the value's own kind counts.
    while (valid && j < format.size() &&
           (format[j] == 'h' || format[j] == 'l' || format[j] == 'j' || format[j] == 'z' ||
            format[j] == 't' || format[j] == 'L' || format[j] == 'q' || format[j] == 'I')) {
      // Because the modifier is dropped, "%hd" with 70000 prints 70000 and is not cut to a short.
      ++j;
    }
    // '\0' stands for an invalid or unfinished directive; it matches no case below and must be
    // excluded before strchr, which would find the terminator.
    char conversion = (valid && j < format.size()) ? format[j] : '\0';
    const FormatArg* arg = next < count ? &args[next] : nullptr;
    bool done = false;
    if (arg) {
      switch (conversion) {
        case 'd': case 'i':
          if (arg->kind == FormatArg::kSigned || arg->kind == FormatArg::kChar) {
            AppendFormatChecked(out, directive + "lld", static_cast<long long>(arg->i));
            done = true;
          } else if (arg->kind == FormatArg::kUnsigned) {
            // Printed as unsigned even under %d, so a value above the signed range does not turn
            // negative.
            AppendFormatChecked(out, directive + "llu", static_cast<unsigned long long>(arg->u));
            done = true;
          }
          break;
        case 'u': case 'o': case 'x': case 'X':
          if (arg->kind == FormatArg::kUnsigned) {
            AppendFormatChecked(out, directive + "ll" + conversion, static_cast<unsigned long long>(arg->u));
            done = true;
          } else if (arg->kind == FormatArg::kSigned || arg->kind == FormatArg::kChar) {
            // A negative value wraps to its unsigned 64-bit form, so -1 under %x prints sixteen f
            // digits.
            AppendFormatChecked(out, directive + "ll" + conversion, static_cast<unsigned long long>(arg->i));
            done = true;
          }
          break;
        case 'c':
          if (arg->kind == FormatArg::kChar || arg->kind == FormatArg::kSigned ||
              arg->kind == FormatArg::kUnsigned) {
            // Only the low byte is kept: 321 (0x141) becomes 65 and prints as 'A'.
            int value = arg->kind == FormatArg::kUnsigned ? static_cast<int>(arg->u & 0xFF)
                                                          : static_cast<int>(arg->i & 0xFF);
            AppendFormatChecked(out, directive + "c", value);
            done = true;
          }
          break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A':
          if (arg->kind == FormatArg::kDouble) {
            AppendFormatChecked(out, directive + conversion, arg->d);
            done = true;
          } else if (arg->kind == FormatArg::kSigned) {
            AppendFormatChecked(out, directive + conversion, static_cast<double>(arg->i));
            done = true;
          } else if (arg->kind == FormatArg::kUnsigned) {
            AppendFormatChecked(out, directive + conversion, static_cast<double>(arg->u));
            done = true;
          }
          break;
        case 's':
          if (arg->kind == FormatArg::kText) {
            if (directive == "%") {
              out.append(arg->s);  // counted: zero bytes survive
            } else {
              // With flags, width or precision snprintf needs a terminated string, so here the
              // text ends at its first zero byte.
              std::string text(arg->s);
              AppendFormatChecked(out, directive + "s", text.c_str());
            }
            done = true;
          }
          break;
        case 'p':
          if (arg->kind == FormatArg::kPointer) {
            AppendFormatChecked(out, directive + "p", reinterpret_cast<const void*>(static_cast<std::uintptr_t>(arg->u)));
            done = true;
          }
          break;
        default:
          break;
      }
    }
    if (done) {
      ++next;
      i = j + 1;
    } else if (arg && conversion != '\0' && std::strchr("diuoxXceEfFgGaAsp", conversion)) {
      // A known conversion with a value of the wrong kind: the value is used
      // up, so the conversions after it still meet their own values.
      ++next;
      // For example, "%d %s" with the values 1.5 and "ab" gives "%d ab".
      out.append(format.substr(begin, j + 1 - begin));
      i = j + 1;
    } else {
      // Not fillable: keep the '%' as literal text and go on after it.
      out.push_back(format[begin]);
      // Only the '%' is consumed, so the rest of the directive is read again as ordinary text.
      // "%*d" ends up here, as '*' is no known conversion, and so does "%d" once the values have
      // run out.
      i = begin + 1;
    }
  }
  return out;
}

}  // namespace korvel
