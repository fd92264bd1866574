#pragma once
// Inside the database layer only: the values one statement binds and reads.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <soci/soci.h>

#include "platform/db/Connection.h"

namespace db {

// Storage for the values a statement exchanges: SOCI keeps pointers to them until the statement ends, so
// they live in deques (stable addresses) and die after the statement.
struct Exchange {
  soci::session& session;
  Provider kind;
  std::deque<long long> ints;
  std::deque<double> doubles;
  std::deque<std::string> texts;
  std::deque<soci::indicator> inds;
  std::deque<soci::blob> blobs;

  struct Out {
    FieldType type;
    soci::indicator* ind;
    void* value;
    bool sociBlob;
  };
  std::vector<Out> outs;
  std::unique_ptr<soci::row> row;

  // Where each parameter's value lives, so that a kept statement takes the next call's values in place.
  struct In {
    soci::indicator* ind;
    void* value;
  };
  std::vector<In> ins;

  Exchange(soci::session& s, Provider k) : session(s), kind(k) {}

  void Use(soci::statement& st, const Param& p);
  // The values of the next execution, of the same kinds as the bound ones (the cache key holds the kinds).
  void Refill(const std::vector<Param>& params);
  void Into(soci::statement& st, FieldType type);
  // The current row's values.
  void Collect(Row& r);
};

}  // namespace db
