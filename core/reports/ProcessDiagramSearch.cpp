/*
 * Searches the hints of process diagrams. SearchedBlockHints parses a stored diagram stream and
 * keeps the hints of four flow block classes. ProcessesWithMatchingHint streams every process's
 * data in Id order, checks only candidate Ids, and collects each process with a normalized hint
 * that the search finds.
 */
#include "core/reports/ProcessDiagramSearch.h"

#include "core/entities/Entities.h"
#include "core/texts/NormalizeText.h"
#include "core/texts/TextSearch.h"
#include "platform/diagram/Diagram.h"

bool IsSearchedBlockClass(const std::string& className) {
  return className == "TFlowInputBlock" || className == "TFlowActionBlock" || className == "TFlowDecisionBlock" ||
         className == "TFlowDataBlock";
}

std::vector<std::string> SearchedBlockHints(const std::string& stream) {
  // An empty stream raises the same error as a damaged one, so ProcessesWithMatchingHint skips it
  // in the same way.
  if (stream.empty()) throw diagram::DiagramError("empty diagram");
  std::vector<std::string> hints;
  for (diagram::ObjectHint& o : diagram::ObjectHints(diagram::ReadObjectStream(stream)))
    if (IsSearchedBlockClass(o.ClassName)) hints.push_back(std::move(o.Hint));
  return hints;
}

std::unordered_set<int> ProcessesWithMatchingHint(orm::TObjectManager& m,
                                                  const std::unordered_map<int, std::size_t>& candidates,
                                                  const std::string& search, bool strict) {
  std::unordered_set<int> found;
  const auto& table = orm::MappingOf<TLiteProcesses>();
  const std::vector<std::string> members{"ProcessData"};
  const auto cols = orm::TObjectManager::SelectedColumns(table, members);
  // Rows arrive one at a time ordered by Id, with only ProcessData selected. A process stops being
  // searched at its first matching hint.
  m.SelectEach(table, nullptr, {{"Id", true}}, members, [&](std::vector<orm::Value>& row) {
    TLiteProcesses p{};
    orm::TObjectManager::Fill(p, cols, row);
    // Only the candidates map's keys are used, and the test runs after each row is read.
    if (!candidates.contains(p.Id)) return;
    try {
      for (const std::string& hint : SearchedBlockHints(p.ProcessData.Data))
        if (Find(NormalizeText(hint), search, strict) != 0) {
          found.insert(p.Id);
          return;
        }
    } catch (const diagram::DiagramError&) {
      // A damaged diagram matches nothing; the other processes are still searched.
    }
  });
  return found;
}
