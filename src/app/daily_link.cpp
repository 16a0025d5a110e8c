/*
 * Carries the player's choices on the daily cards to the network client and brings the answers
 * back as lines on the card or notices. Each tick first takes the session's pending action, then
 * handles the events that have come in since the last one. Requests return at once and their
 * answers arrive in a later tick, when the session may have changed or gone, so it is fetched from
 * the front end again each time and not kept. Name entry is a small editor over the session's own
 * text that ends in the same submit path.
 */
#include "app/daily_link.h"

#include <algorithm>
#include <cctype>

#include "runtime/whole_number.h"

namespace eg {

namespace {

// How long --daily's first briefing waits for the server's day: 3 s, as the page does.
constexpr int kDayWaitFrames = static_cast<int>(3 / kFrameSeconds);

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Trims spaces at both ends and leaves those inside; a text of nothing but spaces becomes empty.
std::string trimmed(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

}  // namespace

DailyLink::DailyLink(FrontEnd& fe, const Platform& player, DailyNet& net)
    : fe_(fe), player_(player), net_(net) {}

void DailyLink::start() {
  // A server is set: SUBMIT and BOARD are offered at once (a run made
  // offline is kept), and the server's day replaces the clock's when it says it.
  fe_.setDailyServer("");
  fe_.awaitDailyDay(kDayWaitFrames);
  net_.fetchDay();
  // Reads the token without making one: merely starting the game does not write a token into the
  // settings.
  if (const DailyIdentity id = loadDailyIdentity(player_); !id.token.empty()) net_.flush(id.token);
}

// With a daily session open the line becomes its status, in capitals; without one it is shown as a
// notice, so late answers still reach the player.
void DailyLink::tell(const std::string& line) {
  if (DailySession* s = fe_.daily()) {
    s->setStatus(upper(line));
    fe_.wantDraw();
  } else {
    fe_.notice(line);
  }
}

void DailyLink::submit(DailySession& s, const std::string& name) {
  // The first submission is where a token gets made and saved.
  const std::string token = dailyToken(player_);
  if (token.empty()) {
    tell("No player token could be made: the run is not sent");
    return;
  }
  // The empty last field is the status path: a new run has no submission to ask after yet.
  net_.submit({s.challenge().date, name, s.replayText(), {}}, token);
  tell("Sending...");
}

void DailyLink::tick() {
  DailySession* s = fe_.daily();
  if (s) {
    switch (s->takeAction()) {
      case DailySession::Action::Submit:
        // Without a stored name the card asks for one, and the run is submitted from enter() once
        // a name is accepted.
        if (const std::string name = loadDailyIdentity(player_).name; !name.empty())
          submit(*s, name);
        else
          s->askName("");
        break;
      case DailySession::Action::Name:
        enter();
        break;
      case DailySession::Action::Board:
        net_.board(s->challenge().date, loadDailyIdentity(player_).token);
        tell("Asking the board...");
        break;
      case DailySession::Action::Watch:
        net_.replay(s->watched().replayUrl);
        tell("Fetching the run of " + s->watched().name + "...");
        break;
      default:
        break;
    }
    // A run just ended: what the queue kept goes with the next answer.
    const bool result = s->phase() == DailySession::Phase::Result;
    // True on the first tick that sees this session in Result, not on the ones after it, so one
    // finished run starts one flush. The session pointer is compared because a new session could
    // reach Result while lastPhase_ still holds the old one's.
    if (result && (s != lastSession_ || lastPhase_ != DailySession::Phase::Result) &&
        net_.queued() > 0)
      if (const DailyIdentity id = loadDailyIdentity(player_); !id.token.empty())
        net_.flush(id.token);
    lastPhase_ = s->phase();
  }
  // Kept for comparing addresses and never followed, as the session may be gone by the next tick.
  lastSession_ = s;
  // Polled with or without a session, so that events do not pile up while the player is elsewhere.
  for (const DailyNet::Event& e : net_.poll()) handle(e);
}

void DailyLink::handle(const DailyNet::Event& e) {
  using Kind = DailyNet::Event::Kind;
  // The client marks the run just submitted as "run" and older ones from the queue as "kept".
  const bool mine = e.what == "run";
  switch (e.kind) {
    case Kind::Day:
      fe_.setDailyServer(e.date);
      break;
    case Kind::Sent:
      // Text on a sent run means it was on the board already, and then no score or rank came with
      // it.
      if (!e.text.empty())
        tell(mine ? "This run is " + e.text : "A kept run of " + e.date + " is " + e.text);
      else if (mine)
        tell("Verified: " + wholeNumber(static_cast<double>(e.score)) + " points, rank " +
             std::to_string(e.rank));
      else
        tell("A kept run of " + e.date + " was sent: rank " + std::to_string(e.rank));
      break;
    case Kind::Kept:
      // Older runs that stay in the queue are passed over silently; the player was told when they
      // were first kept.
      if (mine)
        tell(e.status == 202 ? "The server is still verifying it: asked again later"
             : e.status == 0 ? "No connection: the run is kept and sent later"
                             : "The server is busy: the run is kept and sent later");
      break;
    case Kind::Refused:
      tell((mine ? "Not accepted: " : "A kept run was not accepted: ") + e.text);
      break;
    case Kind::Board:
      // A board that arrives during play is dropped, so it cannot cover a run in progress.
      if (DailySession* s = fe_.daily(); s && s->phase() != DailySession::Phase::Playing) {
        s->setStatus("");
        s->showBoard(e.lines, "BOARD OF " + e.date);
        fe_.wantDraw();
      }
      break;
    case Kind::Replay: {
      // Text from the network: the replay reader checks and caps it.
      Replay r;
      std::string error;
      if (!parseReplay(e.text, r, error))
        tell("That run cannot be watched: " + error);
      else if (const std::string why = dailyStartProblem(r); !why.empty())
        tell("That run cannot be watched: " + why);
      else
        watch_ = e.text;
      break;
    }
    case Kind::Failed:
      fe_.dailyDayUnknown();  // a briefing still waiting for the day opens the clock's
      tell(e.text);
      break;
  }
}

bool DailyLink::typing() {
  const DailySession* s = fe_.daily();
  return s && s->phase() == DailySession::Phase::Name;
}

void DailyLink::type(std::string_view text) {
  DailySession* s = fe_.daily();
  if (!s || !typing()) return;
  std::string& name = s->nameText();
  for (char c : text)
    if (name.size() < 24 && static_cast<unsigned char>(c) >= ' ') name += c;
  s->setNameProblem("");
  fe_.wantDraw();
}

void DailyLink::erase() {
  DailySession* s = fe_.daily();
  if (!s || !typing()) return;
  std::string& name = s->nameText();
  // Whole characters: continuation bytes of UTF-8 go with their lead.
  while (!name.empty() && (static_cast<unsigned char>(name.back()) & 0xC0) == 0x80) name.pop_back();
  if (!name.empty()) name.pop_back();
  s->setNameProblem("");
  fe_.wantDraw();
}

void DailyLink::enter() {
  DailySession* s = fe_.daily();
  if (!s || !typing()) return;
  const std::string name = trimmed(s->nameText());
  // A refused name leaves the card open with the reason on it, and nothing is saved or sent.
  if (const std::string why = playerNameProblem(name); !why.empty()) {
    s->setNameProblem(upper(why));
    fe_.wantDraw();
    return;
  }
  saveDailyName(player_, name);
  s->backToResult();
  submit(*s, name);
}

// Leaves without saving the name or submitting the run.
void DailyLink::cancel() {
  if (DailySession* s = fe_.daily(); s && typing()) s->backToResult();
  fe_.wantDraw();
}

}  // namespace eg
