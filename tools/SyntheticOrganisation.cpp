/*
 * Generates a large organisation database from a seed and a scale: one Generator writes every
 * entity through the object manager, and each stage keeps the new ids in vectors that later stages
 * pick from, from companies through posts, workers and users to the access rows at the end. Every
 * random choice comes from one SplitMix64 stream, so the stage order and the draws in each stage
 * fix the output for a seed. Most counts grow with the worker count through Scaled, and each saved
 * row is counted for the summary.
 */
#include "tools/SyntheticOrganisation.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "core/entities/Entities.h"
#include "core/metrics/TriggerSchedule.h"
#include "core/session/PasswordCodec.h"
#include "platform/imaging/Bmp.h"
#include "platform/orm/ObjectManager.h"
#include "tools/DemoDocuments.h"

namespace tools {
namespace {

// SplitMix64: small, fast and the same on every platform, so a seed always gives the same organisation.
class Rng {
 public:
  // The whole state is this one counter; two generators with the same seed return the same
  // sequence.
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t Next() {
    // Each call advances the state by a fixed step, then scrambles a copy with two
    // multiply-and-shift rounds.
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Reduces a 64-bit draw modulo n to 0..n-1; an n of zero or less returns 0 without drawing, so
  // the stream does not advance.
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // True with p percent chance: p of 0 is never true, 100 or more always; each call draws once.
  bool Percent(int p) { return Below(100) < p; }
  template <class V>
  const typename V::value_type& Pick(const V& v) {
    return v[static_cast<std::size_t>(Below(static_cast<int>(v.size())))];
  }

 private:
  std::uint64_t s_;
};

// Names are combined with the worker's index, so forty first names and forty-eight surnames still
// give unique worker names.
const std::array<const char*, 40> kFirstNames = {
    "Anna",   "Boris",  "Clara",  "David",  "Elena",  "Felix",  "Greta",  "Hugo",   "Irina",  "Jonas",
    "Karla",  "Leon",   "Maria",  "Nikita", "Olga",   "Pavel",  "Quinn",  "Rosa",   "Simon",  "Tanja",
    "Ulrich", "Vera",   "Walter", "Xenia",  "Yuri",   "Zoe",    "Adam",   "Bella",  "Carl",   "Dina",
    "Emil",   "Fiona",  "Georg",  "Helga",  "Ivan",   "Julia",  "Kurt",   "Lena",   "Mark",   "Nora"};
const std::array<const char*, 48> kSurnames = {
    "Abbott", "Baker",  "Carter", "Dalton", "Evans",  "Fisher", "Garner", "Harper", "Irving", "Jensen",
    "Keller", "Lambert", "Morgan", "Nolan", "Oakley", "Parker", "Quincy", "Reyes",  "Sawyer", "Turner",
    "Ulmer",  "Vance",  "Walsh",  "Young",  "Zeller", "Archer", "Brooks", "Coleman", "Dorsey", "Ellis",
    "Foster", "Graves", "Hughes", "Ingram", "Jordan", "Knight", "Lowell", "Mercer", "Norris", "Owens",
    "Porter", "Rhodes", "Stone",  "Tucker", "Upton",  "Vaughn", "Warren", "Yates"};
const std::array<const char*, 24> kWords = {
    "order",   "invoice", "quality", "stock",    "supplier", "report",  "plan",     "check",
    "review",  "request", "payment", "delivery", "contract", "audit",   "training", "budget",
    "project", "release", "support", "customer", "design",   "test",    "shipment", "approval"};

class Generator {
 public:
  // Keeps a reference to the scale, which must outlive the generator; a Today of 0 selects a fixed
  // day, so runs without one stay reproducible.
  Generator(orm::TObjectManager& m, const SyntheticScale& s)
      : m_(m), s_(s), rng_(s.Seed), today_(s.Today != 0 ? s.Today : datetime::EncodeDate(2026, 12, 1)) {}

  // The order is required: each stage picks from id lists filled by earlier ones, Groups needing
  // posts_ from Org and roles_ from Roles, and Access needing almost all of them; swapping stages
  // also shifts the random draws and changes the whole output.
  SyntheticSummary Run() {
    Org();
    Workers();
    Users();
    Catalogues();
    Roles();
    Groups();
    References();
    Documents();
    Processes();
    Schemes();
    Templates();
    Metrics();
    Messages();
    Access();
    return {rows_};
  }

 private:
  // Saves a copy and returns the id the save gave it; callers must use that return value, since
  // the object they passed keeps its old Id.
  template <class E>
  int Put(E e) {
    m_.Save(e);
    ++rows_;
    return e.Id;
  }
  static orm::TBlob Blob(std::string s) { return orm::TBlob{std::move(s)}; }
  // Joins n random words with spaces and turns the first letter upper case by shifting it; every
  // kWords entry starts lower case and every caller passes n of at least 1.
  std::string Words(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
      if (i) out += ' ';
      out += rng_.Pick(kWords);
    }
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
  }
  datetime::TDateTime Day(int offset) const { return datetime::IncDay(today_, offset); }
  // A count proportional to the workers with a floor: 1000 workers give Scaled(20, 10) = 50, 100
  // workers give max(10, 5) = 10.
  int Scaled(int per, int minimum) const { return std::max(minimum, s_.Workers / per); }

  // With 10000 workers: 4 companies, 500 subdivisions and 2500 posts; the floors keep at least
  // three subdivisions per company and one post per subdivision.
  void Org() {
    const int companies = Scaled(2500, 1);
    const int subdivisions = Scaled(20, 3 * companies);
    const int posts = Scaled(4, subdivisions);
    for (int c = 0; c < companies; ++c) {
      TLiteOrgTree company{0, -1, 2, "Company " + std::to_string(c + 1), 0x804020, 0, -1, c + 1};
      // A row learns its id only when saved, so the company is saved first and then updated to
      // name itself as its own company.
      company.Id = Put(company);
      company.ElementCompanyID = company.Id;
      m_.Update(company, {"ElementCompanyID"});
      companies_.push_back(company.Id);
    }
    // Subdivisions in a tree three levels deep: the first third under the companies, the rest under earlier ones.
    for (int i = 0; i < subdivisions; ++i) {
      // Companies are dealt out in turn; this decides the company only of subdivisions that stay
      // directly under one.
      const int company = companies_[static_cast<std::size_t>(i % companies)];
      int parent = company;
      // The parent comes from the first max(1, i/2) subdivisions, all written already: with 9
      // subdivisions, number 3 goes under subdivision 0 and number 8 under one of the first four.
      if (i >= subdivisions / 3) parent = subdivisions_[static_cast<std::size_t>(rng_.Below(std::max(1, i / 2)))].first;
      // Companies and subdivisions are rows of one table, so their ids differ and this test tells
      // the parent's kind; a nested node inherits its parent's company.
      const int companyOfParent = parent == company ? company : subdivisions_[Index(parent)].second;
      TLiteOrgTree node{0, parent, 1, "Subdivision " + std::to_string(i + 1) + " " + Words(1), 0xC08040,
                        companyOfParent, 0, i + 1};
      node.Id = Put(node);
      node.ElementSubdivisionID = node.Id;
      m_.Update(node, {"ElementSubdivisionID"});
      // Maps the id to its position in subdivisions_, so Index finds a parent's company without a
      // search.
      subdivisionIndex_[node.Id] = subdivisions_.size();
      subdivisions_.push_back({node.Id, companyOfParent});
      subdivisionIds_.push_back(node.Id);
    }
    for (int i = 0; i < posts; ++i) {
      // Each post goes to a random subdivision and carries it as parent and as its subdivision,
      // plus that subdivision's company.
      const auto& sub = subdivisions_[static_cast<std::size_t>(rng_.Below(subdivisions))];
      posts_.push_back(Put(TLiteOrgTree{0, sub.first, 0, Words(2) + " officer " + std::to_string(i + 1), 0x40A0F0,
                                        sub.second, sub.first, i + 1}));
    }
  }
  std::size_t Index(int subdivisionId) const { return subdivisionIndex_.at(subdivisionId); }

  void Workers() {
    // Five percent more positions than workers: 1000 workers get 1050, so each worker below holds
    // a position of its own and the last 50 stay free for second posts.
    const int positions = s_.Workers + s_.Workers / 20;
    for (int i = 0; i < positions; ++i) {
      TLiteStaff staff;
      staff.StaffName = "Position " + std::to_string(i + 1);
      // Positions are dealt over the posts in turn, position i on post i modulo the number of
      // posts.
      staff.OrgElementId = posts_[static_cast<std::size_t>(i % static_cast<int>(posts_.size()))];
      staff.StaffWageRate = 1;
      staff.StaffSalary = 2000 + rng_.Below(6000);
      staff.StaffHoursPerMonth = 168;
      staff.StaffCurrencyID = 1;
      staff_.push_back(Put(staff));
    }
    for (int i = 0; i < s_.Workers; ++i) {
      TLiteWorker w;
      w.WorkerName = std::string(rng_.Pick(kSurnames)) + " " + rng_.Pick(kFirstNames) + " " + std::to_string(i + 1);
      w.WorkerGender = 1 + rng_.Below(2);
      // The day stops at 28, so the date is valid in every month.
      w.WorkerBirthDate = datetime::EncodeDate(1960 + rng_.Below(40), 1 + rng_.Below(12), 1 + rng_.Below(28));
      w.WorkerUserId = -1;
      if (rng_.Percent(s_.PhotoPercent)) {
        // The portrait seed comes from Seed and the index, not from rng_, so a photo shifts the
        // random stream by this one Percent draw only.
        const imaging::Picture photo = PortraitPicture(s_.Seed * 1000003 + static_cast<std::uint64_t>(i), 96);
        w.WorkerPhotoName = "photo.bmp";
        w.WorkerPhotoData = Blob(imaging::EncodeBmp32(photo));
        w.WorkerPhotoData64 = Blob(imaging::SquareThumbnailBmp(photo, 64));
        w.WorkerPhotoData96 = Blob(imaging::SquareThumbnailBmp(photo, 96));
        w.WorkerPhotoData128 = Blob(imaging::SquareThumbnailBmp(photo, 128));
      }
      const int id = Put(w);
      workers_.push_back(id);
      // Worker i takes position i, so no two workers share a main position.
      Put(TLiteWorkerStaff{0, id, staff_[static_cast<std::size_t>(i)], 0, 0, Day(-rng_.Below(3000))});
      if (rng_.Percent(10))  // a second post held at the same time
        Put(TLiteWorkerStaff{0, id, staff_[static_cast<std::size_t>(rng_.Below(static_cast<int>(staff_.size())))], 0, 0, Day(-rng_.Below(900))});
      if (rng_.Percent(5))  // an earlier post
        Put(TLiteWorkerStaff{0, id, staff_[static_cast<std::size_t>(rng_.Below(static_cast<int>(staff_.size())))], 1, 0, Day(-3000)});
      // Phone and e-mail are built from the index, so they are unique per worker.
      Put(TLiteWorkerContact{0, id, 0, "+1 555 " + std::to_string(1000000 + i), std::nullopt});
      Put(TLiteWorkerContact{0, id, 2, "worker" + std::to_string(i + 1) + "@synthetic.example.com", std::nullopt});
      if (rng_.Percent(30)) Put(TLiteWorkerContact{0, id, 1 + 2 * rng_.Below(2), "contact " + std::to_string(i), "note"});
    }
  }

  void Users() {
    // Without --users, a fifth of the workers but at least two, so Messages always has a second
    // user to write to.
    const int users = s_.Users >= 0 ? s_.Users : std::max(2, s_.Workers / 5);
    const PasswordCodec codec;
    // Encoded once: every user stores the same password.
    const std::string password = codec.Encode("demo");
    for (int u = 0; u < users; ++u) {
      TLiteUsersList user;
      // User 0 is the only administrator; Metrics and Access start from user 1 and leave it out.
      user.UserName = u == 0 ? "Administrator" : "user" + std::to_string(u);
      user.UserPassword = password;
      user.UserType = u == 0 ? 1 : 0;
      user.ActionDateTime = Day(-1 - rng_.Below(30)) + 0.5;
      const int id = Put(user);
      users_.push_back(id);
      // Users are linked to workers spread over the whole organisation.
      if (u < static_cast<int>(workers_.size())) {
        TLiteWorker link;
        // Spreads the linked workers evenly: with 1000 workers and 200 users, user u gets worker
        // 5u.
        link.Id = workers_[static_cast<std::size_t>(u) * workers_.size() / static_cast<std::size_t>(users)];
        link.WorkerUserId = id;
        // Only WorkerUserId is listed, so an object carrying just the id and that value is enough.
        m_.Update(link, {"WorkerUserId"});
      }
    }
  }

  // One catalogue kind: a two-level category tree and items, most in one category, some in two, some in none.
  template <class Item, class Link, class Category, class MakeItem, class MakeLink>
  std::vector<int> Catalogue(const std::string& kind, int items, MakeItem makeItem, MakeLink makeLink) {
    std::vector<int> cats;
    // A fifteenth of the items but at least three; category 0 and the first third are roots, the
    // rest hang under one of them.
    const int categories = std::max(3, items / 15);
    for (int c = 0; c < categories; ++c) {
      Category cat;
      // With 3 categories, categories/3 is 1: category 0 is a root and categories 1 and 2 go under
      // it.
      cat.CategoryParentID = c == 0 || c < categories / 3 ? -1 : cats[static_cast<std::size_t>(rng_.Below(std::max(1, categories / 3)))];
      cat.CategoryName = kind + " category " + std::to_string(c + 1);
      cat.ElementOrder = c + 1;
      cats.push_back(Put(cat));
    }
    std::vector<int> ids;
    for (int i = 0; i < items; ++i) {
      const int id = Put(makeItem(kind + " " + std::to_string(i + 1) + " " + Words(2), i + 1));
      ids.push_back(id);
      // One item in ten gets no category; of the others one in five gets two, so about 72 percent
      // get one and 18 percent two.
      const int links = rng_.Percent(10) ? 0 : rng_.Percent(20) ? 2 : 1;
      for (int k = 0; k < links; ++k) Put(makeLink(id, rng_.Pick(cats)));
    }
    categoriesOf_[kind] = cats;
    return ids;
  }

  void Catalogues() {
    // A twentieth of the workers, at least ten, per kind; the responsible groups below get a
    // hundredth, at least four, and all items share one description blob.
    const int n = Scaled(20, 10);
    const orm::TBlob info = Blob(RtfDocument("Description", {"Generated catalogue entry."}));
    competencies_ = Catalogue<TLiteCompetencies, TLiteCompetenceCategory, TLiteCompetenceCategories>(
        "Competence", n, [&](std::string name, int o) { return TLiteCompetencies{0, name, info, o}; },
        [](int item, int cat) { return TLiteCompetenceCategory{0, item, cat}; });
    professions_ = Catalogue<TLiteProfessions, TLiteProfessionCategory, TLiteProfessionCategories>(
        "Profession", n, [&](std::string name, int o) { return TLiteProfessions{0, name, info, o}; },
        [](int item, int cat) { return TLiteProfessionCategory{0, item, cat}; });
    qualities_ = Catalogue<TLitePersonalQualities, TLitePersonalQualityCategory, TLitePersonalQualityCategories>(
        "Quality", n, [&](std::string name, int o) { return TLitePersonalQualities{0, name, info, o}; },
        [](int item, int cat) { return TLitePersonalQualityCategory{0, item, cat}; });
    info_ = Catalogue<TLiteInfo, TLiteInfoCategory, TLiteInfoCategories>(
        "Information", n, [&](std::string name, int o) { return TLiteInfo{0, name, info, o}; },
        [](int item, int cat) { return TLiteInfoCategory{0, item, cat}; });
    environments_ = Catalogue<TLiteEnvironments, TLiteEnvironmentCategory, TLiteEnvironmentCategories>(
        "Environment", n, [&](std::string name, int o) { return TLiteEnvironments{0, name, info, o}; },
        [](int item, int cat) { return TLiteEnvironmentCategory{0, item, cat}; });
    subjects_ = Catalogue<TLiteSubjects, TLiteSubjectCategory, TLiteSubjectCategories>(
        "Subject", n, [&](std::string name, int o) { return TLiteSubjects{0, name, 0, o % 3, "S" + std::to_string(o), info, o}; },
        [](int item, int cat) { return TLiteSubjectCategory{0, item, cat}; });
    soft_ = Catalogue<TLiteSoft, TLiteSoftCategory, TLiteSoftCategories>(
        "Software", n, [&](std::string name, int o) { return TLiteSoft{0, name, 0, o % 3, "W" + std::to_string(o), info, o}; },
        [](int item, int cat) { return TLiteSoftCategory{0, item, cat}; });
    resources_ = Catalogue<TLiteResources, TLiteResourcesCategory, TLiteResourceCategories>(
        "Resource", n,
        [&](std::string name, int o) {
          return TLiteResources{0, name, 0, o % 3, "R" + std::to_string(o), "pcs", 1, 10.0 * o, 1.5 * o, info, o};
        },
        [](int item, int cat) { return TLiteResourcesCategory{0, item, cat}; });
    groups_ = Catalogue<TLiteResponsibleGroups, TLiteResponsibleGroupCategory, TLiteResponsibleGroupCategories>(
        "Group", Scaled(100, 4), [&](std::string name, int o) { return TLiteResponsibleGroups{0, name, info, o}; },
        [](int item, int cat) { return TLiteResponsibleGroupCategory{0, item, cat}; });
  }

  void Roles() {
    // Role folders: a thousandth of the workers, at least two; roles below: a fiftieth, at least
    // five, each in a random folder.
    const int folders = Scaled(1000, 2);
    for (int g = 0; g < folders; ++g)
      roleFolders_.push_back(Put(TLiteRoles{0, -1, 0, "Role group " + std::to_string(g + 1), std::nullopt, 0, {}, g + 1}));
    const int roles = Scaled(50, 5);
    for (int r = 0; r < roles; ++r)
      roles_.push_back(Put(TLiteRoles{0, rng_.Pick(roleFolders_), 1, Words(1) + " role " + std::to_string(r + 1),
                                      "R" + std::to_string(r + 1), 0x008000, {}, folders + r + 1}));
    for (int w : workers_)
      if (rng_.Percent(30)) Put(TLiteRoleResponsible{0, rng_.Pick(roles_), w, 15, 1});
  }

  void Groups() {
    // Every group gets five members, each a post with 70 percent chance and a role otherwise, the
    // last value telling which.
    for (int g : groups_)
      for (int k = 0; k < 5; ++k) {
        const bool post = rng_.Percent(70);
        Put(TLiteResponsibleGroupMembers{0, g, post ? rng_.Pick(posts_) : rng_.Pick(roles_), post ? 0 : 1});
      }
  }

  void References() {
    // Five references, each with ten categories (the first four roots, the rest under one of them)
    // and a fiftieth of the workers, at least ten, as elements.
    for (int r = 0; r < 5; ++r) {
      const int ref = Put(TLiteUserReferences{0, "Reference " + std::to_string(r + 1), 0, 0, r * 4, r + 1});
      references_.push_back(ref);
      std::vector<int> cats;
      for (int c = 0; c < 10; ++c)
        cats.push_back(Put(TLiteUserElementCategories{0, c < 4 ? -1 : cats[static_cast<std::size_t>(rng_.Below(4))],
                                                      "Category " + std::to_string(c + 1), ref, c + 1}));
      for (int e = 0; e < Scaled(50, 10); ++e) {
        const int id = Put(TLiteUserElements{0, "Element " + std::to_string(e + 1) + " " + Words(1), ref, -1, e + 1});
        userElements_.push_back(id);
        if (!rng_.Percent(10)) Put(TLiteUserElementCategory{0, id, rng_.Pick(cats)});
      }
    }
  }

  void Documents() {
    // A hundredth of the documents, at least five; category 0 and the first quarter are roots, the
    // others go under one of the first max(1, c/2), all written already.
    const int categories = std::max(5, s_.Documents / 100);
    for (int c = 0; c < categories; ++c)
      docCategories_.push_back(Put(TLiteDocCategories{
          0, c == 0 || c < categories / 4 ? -1 : docCategories_[static_cast<std::size_t>(rng_.Below(std::max(1, c / 2)))],
          "Document category " + std::to_string(c + 1), c + 1}));
    const orm::TBlob text = Blob(RtfDocument("Document", {"Generated document description."}));
    for (int d = 0; d < s_.Documents; ++d) {
      // All documents share one RTF description; the number keeps names and codes unique.
      const int id = Put(TLiteDocument{0, Words(3) + " " + std::to_string(d + 1), 0, d % 4, "DOC-" + std::to_string(d + 1), text, d + 1});
      documents_.push_back(id);
      const int links = rng_.Percent(15) ? 0 : rng_.Percent(20) ? 2 : 1;
      for (int k = 0; k < links; ++k) Put(TLiteDocumentCategory{0, id, rng_.Pick(docCategories_)});
      Put(TLiteDocumentFiles{0, id, "document-" + std::to_string(d + 1) + ".txt", Blob("Document " + std::to_string(d + 1) + "\n")});
      // The responsible one is a worker, a post or a role with equal chance, marked 0, 1 or 2.
      switch (rng_.Below(3)) {
        case 0: Put(TLiteDocumentResponsible{0, id, rng_.Pick(workers_), 0}); break;
        case 1: Put(TLiteDocumentResponsible{0, id, rng_.Pick(posts_), 1}); break;
        default: Put(TLiteDocumentResponsible{0, id, rng_.Pick(roles_), 2}); break;
      }
    }
  }

  void Processes() {
    // One process per eight functions, at least one.
    const int processes = std::max(1, s_.Functions / 8);
    const int categories = std::max(3, processes / 20);
    for (int c = 0; c < categories; ++c) {
      TLiteProcessCategories cat;
      cat.CategoryParentID = c == 0 || c < categories / 4 ? -1 : processCategories_[static_cast<std::size_t>(rng_.Below(std::max(1, c / 2)))];
      cat.CategoryName = "Process category " + std::to_string(c + 1);
      cat.CategoryResponsible = rng_.Pick(posts_);
      cat.CategoryResposponsibleType = 0;
      cat.ElementOrder = c + 1;
      processCategories_.push_back(Put(cat));
    }
    int functionsLeft = s_.Functions;
    for (int p = 0; p < processes; ++p) {
      // Each process takes 4 to 12 functions while any remain and the last takes the rest, so the
      // total equals Functions exactly: 100 functions give 12 processes, and if the first eleven
      // take 80 the last gets 20; once nothing remains, processes get none.
      const int functions = p == processes - 1 ? functionsLeft : std::min(functionsLeft, 4 + rng_.Below(9));
      functionsLeft -= functions;
      Process(p, functions);
    }
  }

  void Process(int p, int functions) {
    // Names are drawn first, so the diagram blocks and the function rows below share names and the
    // ids F1..Fn.
    std::vector<std::string> names;
    std::vector<DiagramBlock> blocks;
    for (int f = 0; f < functions; ++f) {
      names.push_back(Words(3));
      blocks.push_back({f == 0 ? "TFlowInputBlock" : "TFlowActionBlock", "F" + std::to_string(f + 1), names.back(), 40, 40 + 100 * f});
    }
    TLiteProcesses proc;
    proc.ProcessName = "Process " + std::to_string(p + 1) + " " + Words(2);
    proc.CategoryId = rng_.Percent(5) ? -1 : rng_.Pick(processCategories_);
    // Responsible types 0, 1 and 3 pick a post, a role or a responsible group; 2 is never drawn.
    const int type = std::array{0, 1, 3}[static_cast<std::size_t>(rng_.Below(3))];
    proc.ProcessResposponsibleType = type;
    proc.ProcessResposponsible = type == 0 ? rng_.Pick(posts_) : type == 1 ? rng_.Pick(roles_) : rng_.Pick(groups_);
    proc.ProcessFrequency = 1;
    proc.ProcessDateTime = Day(-rng_.Below(1000)) + 0.5;
    proc.ProcessData = Blob(DiagramStream(blocks));
    proc.ElementOrder = p + 1;
    const int processId = Put(proc);
    processes_.push_back(processId);

    // One counter for group, document and document-category blocks keeps their ids unique within
    // the process, as in G1, D2, C3; each block row is paired with a row linking it to its
    // function id.
    int blockNo = 0;
    for (int f = 0; f < functions; ++f) {
      const std::string fid = "F" + std::to_string(f + 1);
      TLiteProcessFunctionsBlocks b;
      b.ProcessId = processId;
      b.FunctionName = names[static_cast<std::size_t>(f)];
      b.FunctionNumber = std::to_string(f + 1);
      b.Duration = 10 + rng_.Below(120);
      const int ctype = std::array{0, 1, 3}[static_cast<std::size_t>(rng_.Below(3))];
      b.ControllerType = std::to_string(ctype);
      b.ControllerID = ctype == 0 ? rng_.Pick(posts_) : ctype == 1 ? rng_.Pick(roles_) : rng_.Pick(groups_);
      b.Info = "Step " + std::to_string(f + 1);
      b.FunctionID = fid;
      Put(b);
      if (rng_.Percent(50))
        Put(TLiteProcessFunctionTextData{0, processId, fid, Blob(RtfDocument(names[static_cast<std::size_t>(f)], {"Generated step."}))});
      const int postLinks = 1 + rng_.Below(2);
      for (int k = 0; k < postLinks; ++k) Put(TLiteProcessPostIDFunctionIDBlocks{0, processId, rng_.Pick(posts_), fid});
      if (rng_.Percent(30)) Put(TLiteProcessRoleIDFunctionIDBlocks{0, processId, rng_.Pick(roles_), fid});
      if (rng_.Percent(10)) {
        const std::string bid = "G" + std::to_string(++blockNo);
        Put(TLiteProcessResponsibleGroupsBlocks{0, processId, rng_.Pick(groups_), true, bid});
        Put(TLiteProcessResponsibleGroupIDFunctionIDBlocks{0, processId, bid, fid});
      }
      if (rng_.Percent(20)) {
        const std::string bid = "D" + std::to_string(++blockNo);
        Put(TLiteProcessDocumentsBlocks{0, processId, documents_.empty() ? -1 : rng_.Pick(documents_), -1, bid});
        Put(TLiteProcessDocumentIDFunctionIDBlocks{0, processId, bid, fid});
      }
      if (rng_.Percent(5)) {
        const std::string bid = "C" + std::to_string(++blockNo);
        Put(TLiteProcessDocumentGroupsBlocks{0, processId, rng_.Pick(docCategories_), -1, bid});
        Put(TLiteProcessDocumentGroupIDFunctionIDBlocks{0, processId, bid, fid});
      }
    }
  }

  void Schemes() {
    // A hundredth of the workers, at least three, of each scheme kind; each kind has one root
    // category, and a fifth of its schemes stay outside it.
    const int n = Scaled(100, 3);
    const int ic = Put(TLiteInteractionCategories{0, -1, "Interactions", 1});
    const int mc = Put(TLiteMovementCategories{0, -1, "Movements", 1});
    const int oc = Put(TLiteOrgChartCategories{0, -1, "Org charts", 1});
    for (int i = 0; i < n; ++i) {
      interactions_.push_back(Put(TLiteInteractions{0, "Interaction " + std::to_string(i + 1), rng_.Percent(20) ? -1 : ic, 0, {}, i + 1}));
      movements_.push_back(Put(TLiteMovements{0, "Movement " + std::to_string(i + 1), rng_.Percent(20) ? -1 : mc, 0,
                                              rng_.Pick(posts_), 0, rng_.Pick(processes_), "Start", {}, i + 1}));
      orgCharts_.push_back(Put(TLiteOrgCharts{0, "Org chart " + std::to_string(i + 1), rng_.Percent(20) ? -1 : oc, 0,
                                              rng_.Pick(companies_), {}, i + 1}));
    }
  }

  void Templates() {
    // Stored kind and own rule of each kind that has rules; the kinds without rules list every template.
    const std::array<std::pair<int, int>, 15> kinds = {{{1, 0}, {2, 1}, {3, 2}, {4, 4}, {5, 5}, {6, 7}, {7, 9}, {8, 11},
                                                        {10, 15}, {11, 17}, {12, 19}, {13, 21}, {14, 23}, {19, 25}, {20, 27}}};
    // n numbers the templates over all kinds: four per kind with a rule, the fourth flagged 1,
    // then one per kind without rules, 66 in all.
    int n = 0;
    for (const auto& [kind, rule] : kinds)
      for (int k = 0; k < 4; ++k) {
        const int id = Put(TLiteTemplates{0, "Report " + std::to_string(++n), kind, k == 3 ? 1 : 0, Blob("<template/>")});
        templates_.push_back(id);
        // Each template of a kind with a rule gets an apply-list row naming that rule.
        Put(TLiteTemplateApplyList{0, id, rule, -1});
      }
    for (int kind : {0, 9, 15, 16, 17, 18})
      templates_.push_back(Put(TLiteTemplates{0, "Report " + std::to_string(++n), kind, 0, Blob("<template/>")}));
  }

  void Metrics() {
    // Types cycle 48 to 51 (real, string, boolean, file, as Values writes them) and targets cycle
    // over five kinds; with 50 fields every type meets every target at least twice.
    const int fields = 50;
    struct Target {
      int Object;
      const std::vector<int>* Elements;
    };
    const std::vector<Target> targets = {{0, &posts_}, {3, &workers_}, {4, &documents_}, {9, &processes_}, {1, &subdivisionIds_}};
    for (int f = 0; f < fields; ++f) {
      const int type = 48 + f % 4;
      const Target& t = targets[static_cast<std::size_t>(f % static_cast<int>(targets.size()))];
      const int id = Put(TLiteUserFields{0, "Metric " + std::to_string(f + 1), t.Object, type,
                                         type == 48 ? std::optional<std::string>("0.00") : std::nullopt, f + 1});
      fieldIds_.push_back({id, static_cast<int>(f % static_cast<int>(targets.size()))});
      fieldTypes_.push_back(type);
      // Each real field gets 20 metric rows on random elements of its target kind.
      if (type == 48)
        for (int k = 0; k < 20; ++k)
          Put(TLiteUserFieldMetric{0, "units", true, true, true, 100, 120, 80, id, rng_.Pick(*t.Elements)});
    }
    // Starting at 1 leaves the administrator without triggers; every other user gets two, on
    // random fields.
    for (std::size_t u = 1; u < users_.size(); ++u)
      for (int k = 0; k < 2; ++k) {
        const std::size_t f = static_cast<std::size_t>(rng_.Below(fields));
        const Target& t = targets[static_cast<std::size_t>(fieldIds_[f].second)];
        TLiteUserFieldMetricTrigger tr;
        tr.TriggerType = rng_.Below(4);
        // The start falls 31 to 60 days back, between 08:00 and 17:00, so all 14 past days that
        // Values fills lie inside the trigger.
        tr.TriggerStartDate = Day(-60 + rng_.Below(30)) + (8 + rng_.Below(10)) / 24.0;
        tr.TriggerEndDate = Day(365);
        tr.TriggerFrequencyDays = 1 + rng_.Below(7);
        // Monday, Thursday, the 1st and the 15th are always set, so weekly and monthly triggers
        // have slots.
        tr.Mon = tr.Thu = true;
        tr.n1 = tr.n15 = true;
        tr.LastDayOfMonth = rng_.Percent(30);
        tr.UserFieldId = fieldIds_[f].first;
        tr.UserFieldObject = t.Object;
        // The element comes from the field's own target kind, kept beside its id in fieldIds_.
        tr.ElementId = rng_.Pick(*t.Elements);
        tr.UserId = users_[u];
        tr.AllowedDelayDays = rng_.Below(4);
        tr.Id = Put(tr);
        Values(tr, fieldTypes_[f]);
      }
  }

  void Values(const TLiteUserFieldMetricTrigger& t, int type) {
    // Covers the 14 days before today; days without a slot are skipped, and a quarter of the
    // others too, leaving gaps in the values.
    for (int d = -14; d <= -1; ++d) {
      const datetime::TDateTime day = Day(d);
      if (TriggerSlotsOnDay(t, day) == 0 || rng_.Percent(25)) continue;
      // The value is stamped with that day's slot time.
      const datetime::TDateTime at = TriggerSlotTime(t, day);
      switch (type) {
        // Real values run from 80.00 to 119.99.
        case 48: Put(TLiteUserFieldMetricDataReal{0, at, t.UserId, 80.0 + rng_.Below(4000) / 100.0, 100, 120, 80, t.UserFieldId, t.UserFieldObject, t.ElementId}); break;
        case 49: Put(TLiteUserFieldMetricDataString{0, at, t.UserId, Words(4), t.UserFieldId, t.UserFieldObject, t.ElementId}); break;
        case 50: Put(TLiteUserFieldMetricDataBoolean{0, at, t.UserId, rng_.Percent(80), t.UserFieldId, t.UserFieldObject, t.ElementId}); break;
        case 51: Put(TLiteUserFieldMetricDataFile{0, at, t.UserId, "value.txt", Blob("value\n"), t.UserFieldId, t.UserFieldObject, t.ElementId}); break;
      }
    }
  }

  void Messages() {
    const int messages = static_cast<int>(users_.size()) * 10;
    for (int i = 0; i < messages; ++i) {
      TLiteMessages msg;
      const int from = rng_.Below(static_cast<int>(users_.size()));
      // Adds 1 to n-1 to the sender's index modulo n, so a message never goes to its sender; with
      // two users it always goes to the other one. At least two users are needed.
      const int to = (from + 1 + rng_.Below(static_cast<int>(users_.size()) - 1)) % static_cast<int>(users_.size());
      msg.FromUserId = users_[static_cast<std::size_t>(from)];
      msg.ToUserId = users_[static_cast<std::size_t>(to)];
      msg.FromMessageRead = true;
      msg.ToMessageRead = rng_.Percent(70);
      msg.MessageName = Words(3 + rng_.Below(10));
      msg.ElementType = -1;
      msg.ElementId = -1;
      // A random second of one of the 40 days up to and including today, cut to whole seconds.
      msg.ActionDateTime = datetime::TruncToSecond(Day(-rng_.Below(40)) + rng_.Below(86400) / 86400.0);
      Put(msg);
    }
  }

  void Access() {
    for (std::size_t u = 1; u < users_.size(); ++u) {
      const int user = users_[u];
      const bool restricted = rng_.Percent(10);
      // Modules 1 to 29 and every reference, at level 4, or 0 for the one user in ten that is
      // restricted.
      for (int module = 1; module <= 29; ++module) Put(TLiteUsersAccess{0, user, module, restricted ? 0 : 4});
      for (int ref : references_) Put(TLiteUserReferencesAccess{0, ref, user, restricted ? 0 : 4});
      if (!restricted) continue;
      // Restricted users see what their item rows allow.
      auto level = [&] { return rng_.Below(3); };
      // Each restricted user gets three rows per item kind, on random items with levels 0 to 2;
      // the role rows name role folders.
      for (int k = 0; k < 3; ++k) {
        Put(TLiteOrgAccess{0, rng_.Pick(subdivisionIds_), user, level()});
        Put(TLiteWorkerAccess{0, rng_.Pick(workers_), user, level()});
        Put(TLiteCompetenceAccess{0, rng_.Pick(competencies_), user, level()});
        Put(TLiteInfoAccess{0, rng_.Pick(info_), user, level()});
        Put(TLiteEnvironmentAccess{0, rng_.Pick(environments_), user, level()});
        Put(TLiteProcessAccess{0, rng_.Pick(processes_), user, level()});
        Put(TLiteDocumentAccess{0, rng_.Pick(documents_), user, level()});
        Put(TLiteRoleAccess{0, rng_.Pick(roleFolders_), user, level()});
        Put(TLiteResponsibleGroupAccess{0, rng_.Pick(groups_), user, level()});
        Put(TLiteSubjectAccess{0, rng_.Pick(subjects_), user, level()});
        Put(TLiteSoftAccess{0, rng_.Pick(soft_), user, level()});
        Put(TLiteResourcesAccess{0, rng_.Pick(resources_), user, level()});
        Put(TLiteInteractionAccess{0, rng_.Pick(interactions_), user, level()});
        Put(TLiteTemplateAccess{0, rng_.Pick(templates_), user, level()});
        Put(TLiteMovementAccess{0, rng_.Pick(movements_), user, level()});
        Put(TLiteOrgChartAccess{0, rng_.Pick(orgCharts_), user, level()});
        Put(TLiteProfessionAccess{0, rng_.Pick(professions_), user, level()});
        Put(TLitePersonalQualityAccess{0, rng_.Pick(qualities_), user, level()});
        Put(TLiteUserElementAccess{0, rng_.Pick(userElements_), user, level()});
      }
    }
  }

  orm::TObjectManager& m_;
  const SyntheticScale& s_;
  Rng rng_;
  datetime::TDateTime today_;
  // Counts every Put; Run returns it as the summary's Rows.
  long long rows_ = 0;

  std::vector<int> companies_, posts_, staff_, workers_, users_, subdivisionIds_;
  std::vector<std::pair<int, int>> subdivisions_;  // id, company
  std::map<int, std::size_t> subdivisionIndex_;
  std::vector<int> competencies_, professions_, qualities_, info_, environments_, subjects_, soft_, resources_, groups_;
  std::map<std::string, std::vector<int>> categoriesOf_;
  std::vector<int> roleFolders_, roles_, references_, userElements_, docCategories_, documents_;
  std::vector<int> processCategories_, processes_, interactions_, movements_, orgCharts_, templates_;
  std::vector<std::pair<int, int>> fieldIds_;  // id, index of its target kind
  std::vector<int> fieldTypes_;
};

}  // namespace

// The generator lives only for this call, so the scale reference it keeps stays valid.
SyntheticSummary FillSyntheticOrganisation(orm::TObjectManager& manager, const SyntheticScale& scale) {
  return Generator(manager, scale).Run();
}

}  // namespace tools
