/*
 * Binds a statement's parameters and output columns to storage held in the Exchange's deques, and
 * turns fetched values back into Row fields. Use registers each parameter once and records in
 * `ins` where its value lives. Refill later writes a new call's values into those same slots, so a
 * kept statement runs again without being bound anew. Into registers one typed output per column
 * in `outs`. Collect reads the dynamic soci::row when one is set, otherwise those outputs. Binary
 * values travel as soci::blob when BlobsAsSociBlob(kind) says so, otherwise as text made by
 * BinaryText and decoded by BytesOfBinaryText.
 */
#include "platform/db/Exchange.h"

#include <cstdio>
#include <ctime>
#include <type_traits>
#include <variant>

#include "platform/db/BinaryText.h"
#include "platform/db/StatementKey.h"

namespace db {

namespace {

// tm_year counts from 1900 and tm_mon from 0, hence the +1900 and +1; the result has whole seconds
// only.
std::string TmToIso(const std::tm& t) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}

}  // namespace

void Exchange::Use(soci::statement& st, const Param& p) {
  // The indicator is created before the value so that `ind` can be switched to i_null below;
  // growing a deque keeps references to earlier elements valid.
  soci::indicator& ind = inds.emplace_back(soci::i_ok);
  void* value = nullptr;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        // A null still needs a bound variable of some type: an empty string serves, marked null by
        // its indicator.
        if constexpr (std::is_same_v<V, std::monostate>) {
          ind = soci::i_null;
          st.exchange(soci::use(*static_cast<std::string*>(value = &texts.emplace_back()), ind));
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          st.exchange(soci::use(*static_cast<long long*>(value = &ints.emplace_back(v)), ind));
        } else if constexpr (std::is_same_v<V, double>) {
          st.exchange(soci::use(*static_cast<double*>(value = &doubles.emplace_back(v)), ind));
        } else if constexpr (std::is_same_v<V, std::string>) {
          st.exchange(soci::use(*static_cast<std::string*>(value = &texts.emplace_back(v)), ind));
        } else {  // Binary
          // The blob belongs to the session and is filled before binding; empty bytes bind an
          // empty blob.
          if (BlobsAsSociBlob(kind)) {
            soci::blob& b = blobs.emplace_back(session);
            if (!v.Bytes.empty()) b.write(0, v.Bytes.data(), v.Bytes.size());
            st.exchange(soci::use(b, ind));
            value = &b;
          } else {
            st.exchange(
                soci::use(*static_cast<std::string*>(value = &texts.emplace_back(BinaryText(kind, v.Bytes))), ind));
          }
        }
      },
      p.V);
  // Slots are recorded in parameter order, which Refill relies on to pair params[i] with ins[i].
  ins.push_back({&ind, value});
}

void Exchange::Refill(const std::vector<Param>& params) {
  // Stops at the shorter list; each indicator is reset to i_ok first, so a value that was null on
  // the last call does not stay null.
  for (std::size_t i = 0; i < params.size() && i < ins.size(); ++i) {
    const In& in = ins[i];
    *in.ind = soci::i_ok;
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::monostate>) {
            *in.ind = soci::i_null;
          } else if constexpr (std::is_same_v<V, std::int64_t>) {
            *static_cast<long long*>(in.value) = v;
          } else if constexpr (std::is_same_v<V, double>) {
            *static_cast<double*>(in.value) = v;
          } else if constexpr (std::is_same_v<V, std::string>) {
            *static_cast<std::string*>(in.value) = v;
          } else {  // Binary; soci::blob values are never kept
            *static_cast<std::string*>(in.value) = BinaryText(kind, v.Bytes);
          }
        },
        params[i].V);
  }
}

// Outputs are appended in column order, and Collect reads them back in that order.
void Exchange::Into(soci::statement& st, FieldType type) {
  soci::indicator* ind = &inds.emplace_back(soci::i_ok);
  switch (type) {
    case FieldType::Int64:
      outs.push_back({type, ind, &ints.emplace_back(0), false});
      st.exchange(soci::into(*static_cast<long long*>(outs.back().value), *ind));
      break;
    case FieldType::Double:
      outs.push_back({type, ind, &doubles.emplace_back(0), false});
      st.exchange(soci::into(*static_cast<double*>(outs.back().value), *ind));
      break;
    case FieldType::Binary:
      if (BlobsAsSociBlob(kind)) {
        outs.push_back({type, ind, &blobs.emplace_back(session), true});
        st.exchange(soci::into(*static_cast<soci::blob*>(outs.back().value), *ind));
        break;
      }
      // Binary without soci::blob is fetched as text and decoded in Collect.
      [[fallthrough]];
    default:
      outs.push_back({type, ind, &texts.emplace_back(), false});
      st.exchange(soci::into(*static_cast<std::string*>(outs.back().value), *ind));
      break;
  }
}

void Exchange::Collect(Row& r) {
  r.clear();
  // With a dynamic row, each column's type comes from the row's own properties, not from `outs`.
  if (row) {
    r.reserve(row->size());
    for (std::size_t i = 0; i < row->size(); ++i) {
      if (row->get_indicator(i) == soci::i_null) {
        r.emplace_back();
        continue;
      }
      switch (row->get_properties(i).get_data_type()) {
        case soci::dt_string:
        case soci::dt_xml: r.emplace_back(row->get<std::string>(i)); break;
        case soci::dt_double: r.emplace_back(row->get<double>(i)); break;
        case soci::dt_integer: r.emplace_back(std::int64_t{row->get<int>(i)}); break;
        case soci::dt_long_long: r.emplace_back(std::int64_t{row->get<long long>(i)}); break;
        case soci::dt_unsigned_long_long:
          r.emplace_back(static_cast<std::int64_t>(row->get<unsigned long long>(i)));
          break;
        // Dates become text in TmToIso's form rather than a field kind of their own.
        case soci::dt_date: r.emplace_back(TmToIso(row->get<std::tm>(i))); break;
        default: r.emplace_back(row->get<std::string>(i)); break;
      }
    }
    return;
  }
  r.reserve(outs.size());
  for (const Out& o : outs) {
    if (*o.ind == soci::i_null) {
      r.emplace_back();
      continue;
    }
    switch (o.type) {
      case FieldType::Int64: r.emplace_back(std::int64_t{*static_cast<long long*>(o.value)}); break;
      case FieldType::Double: r.emplace_back(*static_cast<double*>(o.value)); break;
      case FieldType::Binary:
        if (o.sociBlob) {
          auto& b = *static_cast<soci::blob*>(o.value);
          std::string bytes(b.get_len(), '\0');
          // Sized to the blob's reported length, then trimmed to what read actually returned.
          if (!bytes.empty()) bytes.resize(b.read(0, bytes.data(), bytes.size()));
          r.emplace_back(std::move(bytes));
        } else {
          r.emplace_back(BytesOfBinaryText(kind, *static_cast<std::string*>(o.value)));
        }
        break;
      default: r.emplace_back(*static_cast<std::string*>(o.value)); break;
    }
  }
}

}  // namespace db
