#pragma once
// The framework's text converter between plain, RTF and GXML texts (the XML
// text markup of GAEB DA XML). This is a small deterministic converter:
//   - GXML to plain: the markup is dropped, character references and the five
//     XML entities are decoded, paragraph and line breaks become "\r\n";
//     the short-text form joins the lines with one blank;
//   - GXML to RTF: the plain form, escaped, in a minimal RTF document;
//   - RTF to plain: control words and destinations are dropped, \par and
//     \line become "\r\n", \tab a tab, \'hh and \uN the character.
// Results are 8-bit texts in the "ANSI" code page (Latin-1); a character it
// cannot hold becomes '?'. Every input, however malformed, gives a result in
// time linear in its length.

#include <memory>

#include "support/ZRString.h"

class ZRGXMLConverter {
 public:
  virtual ~ZRGXMLConverter() = default;
  // A short text: one line.
  virtual ZRString ConvertGxmlKT2Ascii(const wchar_t* text);
  virtual ZRString ConvertGxml2Ascii(const wchar_t* text);
  // `style` and `flags` are accepted for the caller's convenience and not used;
  // `complete` asks for a whole RTF document (always made).
  virtual ZRString ConvertGxml2Rtf(const wchar_t* text, const ZRString& style, int flags, bool complete);
  // `keepFormatting` is accepted and not used: the result is plain text.
  virtual ZRString ConvertRtf2Ascii(const char* text, bool keepFormatting);

  // A plain (or RTF) text, UTF-8, as GXML: the short text one outline line,
  // the long text one paragraph per line; the two switches are accepted and
  // not used. The result is a null-terminated wide text.
  virtual std::unique_ptr<wchar_t[]> ConvertKurzText2Gxml(const ZRString& text, bool, bool);
  virtual std::unique_ptr<wchar_t[]> ConvertLangText2Gxml(const ZRString& text, bool, bool);

  // The plain text as a minimal RTF document.
  static ZRString PlainToRtf(const ZRString& plain);
  // The two texts joined: an RTF text is taken by its plain form, so that
  // the result reads the first text followed directly by the second.
  virtual ZRString CombineText(const ZRString& first, const ZRString& second);
};

// The converter that joins RTF texts into one plain text (CombineText as
// the GXML converter's).
class ZRRTFToStringConv {
 public:
  void Init() {}
  ZRString CombineText(const ZRString& first, const ZRString& second);
};

// Hands out the converter in use (tests may put their own in place).
class ZRGXMLConverterHolder {
 public:
  ZRGXMLConverter* GetConverter();
  // Null puts the built-in converter back; the holder does not own `converter`.
  void SetConverter(ZRGXMLConverter* converter) { m_converter = converter; }

 private:
  ZRGXMLConverter* m_converter = nullptr;
};

extern ZRGXMLConverterHolder theGXMLConverter;
