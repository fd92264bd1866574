/*
 * Two plain record types and their orm::MappingOf specializations, which bind each member pointer
 * to a stored column name. Each specialization builds its Table once, in a function-local static,
 * on the first call and returns it by reference on every later call. Member order and column order
 * match one for one. Only the first type has a defaulted equality, so tests can compare a row they
 * wrote with the one read back. The second table mixes ID and Id spellings and digits in names,
 * and gives one column a public name apart from its stored name.
 */
#pragma once
// Test entities of the data tests: one with every column kind, one whose names are the naming rule's examples.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/orm/Mapping.h"

// Every column kind, each also nullable.
struct TLiteSampleRecord {
  int Id = 0;
  std::string Name;
  int Counter = 0;
  std::int64_t Big = 0;
  double Rate = 0;
  bool Flag = false;
  // A plain double, yet mapped with DateTime below and not with Column, so it is stored as a
  // date-time value.
  double Stamp = 0;
  // Mapped with Date, unlike Seen, which is mapped with DateTime; the two cover both time kinds in
  // their nullable form.
  std::optional<double> Birth;
  std::optional<std::string> Note;
  std::optional<int> Level;
  std::optional<double> Seen;
  std::optional<bool> Checked;
  orm::TBlob Data;
  std::optional<orm::TBlob> Extra;
  // Defaulted, so it compares every member in declaration order, optionals and blobs included.
  bool operator==(const TLiteSampleRecord&) const = default;
};

// Names from the naming rule's examples, as a table of their own.
struct TSampleRuleNames {
  int Id = 0;
  int ElementParentID = 0;
  int UserFieldStrID = 0;
  std::optional<std::string> WorkerIdCode;
  orm::TBlob WorkerPhotoData64;
  orm::TBlob WorkerPhotoData128;
  bool n1 = false;
  bool n31 = false;
  std::optional<std::string> Str9;
  orm::TBlob WorkerInfoData;
  int ProcessResposponsible = 0;
};

template <>
inline const orm::Table<TLiteSampleRecord>& orm::MappingOf<TLiteSampleRecord>() {
  // A function-local static, so the chain runs once on the first call; in C++11 and later that
  // start is thread-safe.
  static const auto t = orm::Table<TLiteSampleRecord>("TLiteSampleRecord")
                            .Column("FId", &TLiteSampleRecord::Id)
                            .Column("FName", &TLiteSampleRecord::Name, 100)
                            .Column("FCounter", &TLiteSampleRecord::Counter)
                            .Column("FBig", &TLiteSampleRecord::Big)
                            .Column("FRate", &TLiteSampleRecord::Rate)
                            .Column("FFlag", &TLiteSampleRecord::Flag)
                            .DateTime("FStamp", &TLiteSampleRecord::Stamp)
                            .Date("FBirth", &TLiteSampleRecord::Birth)
                            .Column("FNote", &TLiteSampleRecord::Note)
                            .Column("FLevel", &TLiteSampleRecord::Level)
                            .DateTime("FSeen", &TLiteSampleRecord::Seen)
                            .Column("FChecked", &TLiteSampleRecord::Checked)
                            .Column("FData", &TLiteSampleRecord::Data)
                            .Column("FExtra", &TLiteSampleRecord::Extra);
  return t;
}

template <>
inline const orm::Table<TSampleRuleNames>&
orm::MappingOf<TSampleRuleNames>() {
  using E = TSampleRuleNames;
  // The stored table name differs from the struct name, unlike the first mapping.
  static const auto t = orm::Table<E>("TLiteProcessResponsibleGroupIDFunctionIDBlocks")
                            .Column("FId", &E::Id)
                            .Column("FElementParentID", &E::ElementParentID)
                            .Column("FUserFieldStrID", &E::UserFieldStrID)
                            .Column("FWorkerIdCode", &E::WorkerIdCode)
                            .Column("FWorkerPhotoData64", &E::WorkerPhotoData64)
                            .Column("FWorkerPhotoData128", &E::WorkerPhotoData128)
                            .Column("Fn1", &E::n1)
                            .Column("Fn31", &E::n31)
                            .Column("FStr9", &E::Str9)
                            .Column("FWorkerInfo", &E::WorkerInfoData)
                            .PublicName("WorkerInfoData")
                            .Column("FProcessResposponsible", &E::ProcessResposponsible);
  return t;
}

