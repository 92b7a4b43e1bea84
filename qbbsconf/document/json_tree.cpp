#include "qbbsconf/document/json_tree.h"

#include <utility>

namespace qbbs {

bool TreeBuilder::String(const char* text, rapidjson::SizeType length, bool copy) {
  return Add(copy ? JsonValue(text, length, allocator_) : JsonValue(rapidjson::StringRef(text, length)));
}

bool TreeBuilder::EndObject(rapidjson::SizeType members) {
  const std::size_t first = values_.size() - 2 * std::size_t{members};
  JsonValue object(rapidjson::kObjectType);
  for (std::size_t i = first; i < values_.size(); i += 2) object.AddMember(values_[i], values_[i + 1], allocator_);
  values_.resize(first);
  return Add(std::move(object));
}

bool TreeBuilder::EndArray(rapidjson::SizeType entries) {
  const std::size_t first = values_.size() - entries;
  JsonValue list(rapidjson::kArrayType);
  list.Reserve(entries, allocator_);
  for (std::size_t i = first; i < values_.size(); ++i) list.PushBack(values_[i], allocator_);
  values_.resize(first);
  return Add(std::move(list));
}

JsonValue TreeBuilder::TakeRoot() {
  JsonValue root;
  if (values_.size() == 1) root = std::move(values_.back());
  values_.clear();
  return root;
}

std::unique_ptr<JsonTree> ReadJsonTree(std::string text) {
  auto tree = std::make_unique<JsonTree>();
  tree->text = std::move(text);
  TreeBuilder builder(tree->allocator);
  rapidjson::InsituStringStream in(tree->text.data());
  rapidjson::Reader reader;
  tree->parsed = reader.Parse<rapidjson::kParseInsituFlag>(in, builder);
  if (!tree->parsed.IsError()) tree->root = builder.TakeRoot();
  return tree;
}

}  // namespace qbbs
