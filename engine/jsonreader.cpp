#include "engine/jsonreader.h"

#include <set>
#include <vector>

namespace lv {

namespace {

// Builds the value from the parser's events, refusing what the grammar allows and the reader
// does not: a member named twice in one object, nesting deeper than the limit. Every event
// that returns false ends the parse as failed.
class StrictBuilder : public nlohmann::json_sax<Json> {
 public:
  explicit StrictBuilder(int maxDepth) : maxDepth_(maxDepth) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(std::move(v))); }
  bool binary(binary_t&) override { return false; }  // not JSON text

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool key(string_t& k) override {
    if (!open_.back().keys.insert(k).second) return false;
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json::array()); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

  std::optional<Json> result() {
    if (!done_) return std::nullopt;
    return std::move(root_);
  }

 private:
  struct Open {
    Json value;
    std::string key;  // the member it goes into, inside an object
    std::set<std::string> keys;
  };
  bool put(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      done_ = true;
      return true;
    }
    Json& into = open_.back().value;
    if (into.is_object())
      into[key_] = std::move(v);
    else
      into.push_back(std::move(v));
    return true;
  }
  bool open(Json v) {
    if (static_cast<int>(open_.size()) >= maxDepth_) return false;
    open_.push_back({std::move(v), key_, {}});
    return true;
  }
  bool close() {
    Open last = std::move(open_.back());
    open_.pop_back();
    key_ = std::move(last.key);
    return put(std::move(last.value));
  }
  int maxDepth_;
  std::vector<Open> open_;
  std::string key_;
  Json root_;
  bool done_ = false;
};

}  // namespace

std::optional<Json> readJson(std::string_view text, const JsonLimits& limits) {
  if (text.size() > limits.maxBytes) return std::nullopt;
  // The parser takes a NUL byte for the end of its input and skips a byte-order mark; neither
  // is JSON text: no NUL stands anywhere in it, and a mark is for the caller to allow.
  if (text.find('\0') != std::string_view::npos || text.substr(0, 3) == "\xEF\xBB\xBF")
    return std::nullopt;
  StrictBuilder builder(limits.maxDepth);
  // Strict: nothing but blanks after the value; no comments.
  if (!Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                       true, false))
    return std::nullopt;
  return builder.result();
}

std::string dumpJson(const Json& value, int indent) {
  return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace lv
