#pragma once
// Further sections of `kvaris-cli person show`: the person's rows of other
// tables for the mode and year (work periods, contributions …). A file in
// this folder registers one with KV_PERSON_SHOW_SECTION; when it runs the
// data module stands on the person, its child tables on the person and year.
#include <QJsonArray>
#include <QString>
#include <functional>
#include <vector>

class TDataBox;

struct TPersonShowSection {
  QString key;    // the JSON key, "stage"
  QString title;  // the heading of the text output, "Стаж"
  std::function<bool(int mode)> shownIn;
  // One JSON object per row; the text output prints its keys and values.
  std::function<QJsonArray(TDataBox&)> rows;
};

class TPersonShowSections {
public:
  static TPersonShowSections& Instance() {
    static TPersonShowSections s;
    return s;
  }
  void Add(TPersonShowSection s) { sections_.push_back(std::move(s)); }
  const std::vector<TPersonShowSection>& All() const { return sections_; }

private:
  std::vector<TPersonShowSection> sections_;
};

struct TPersonShowRegistrar {
  explicit TPersonShowRegistrar(TPersonShowSection s) { TPersonShowSections::Instance().Add(std::move(s)); }
};

#define KV_PERSON_SHOW_CONCAT2(a, b) a##b
#define KV_PERSON_SHOW_CONCAT(a, b) KV_PERSON_SHOW_CONCAT2(a, b)
#define KV_PERSON_SHOW_SECTION(...) \
  static const TPersonShowRegistrar KV_PERSON_SHOW_CONCAT(kvPersonShow_, __LINE__)(TPersonShowSection{__VA_ARGS__})
