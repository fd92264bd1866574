/*
 * Builds condition trees: a comparison is a leaf holding its member, operator and values, while
 * AND, OR and NOT are inner nodes that take over their operands.
 */
#include "platform/orm/Criteria.h"

namespace orm {

TCondition TCondition::Compare(std::string member, CompareOp op, std::vector<Value> values) {
  TCondition c;
  c.node_ = Node::Compare;
  c.member_ = std::move(member);
  c.op_ = op;
  c.values_ = std::move(values);
  return c;
}

TCondition TCondition::Join(Node node, TCondition a, TCondition b) {
  TCondition c;
  c.node_ = node;
  // AND and OR nodes hold exactly two children, which the ObjectManager's code reads as
  // Children()[0] and [1].
  c.children_.reserve(2);
  c.children_.push_back(std::move(a));
  c.children_.push_back(std::move(b));
  return c;
}

TCondition operator!(TCondition a) {
  TCondition c;
  c.node_ = TCondition::Node::Not;
  c.children_.push_back(std::move(a));
  return c;
}

}  // namespace orm
