/*
 * Installs the studio's routes on a cpp-httplib server and answers them in JSON, except for the
 * page's files and the PNG frames. A pre-routing handler checks every request's Host and token
 * before any route runs. Edits, undo and redo go through StudioProject and then ReplyOutcome,
 * which pushes the compiled image over the engine link when there is one and returns a fresh
 * snapshot of the timeline. The soundtrack is decoded by a background job started at install time,
 * and its peaks and spectrum routes wait on it. The route handlers hold project by reference and
 * the link, pictures and exporter by pointer, so these must outlive the server's handlers.
 */
#include "studio_server.h"

#include <httplib.h>

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "sequence/command_schema.h"
#include "live_protocol.h"
#include "studio_link.h"
#include "studio_peaks.h"
#include "studio_project.h"
#include "studio_render.h"

using nlohmann::json;

namespace {

// How long a request for the waveform or the spectrum waits for the soundtrack's decoding.
constexpr auto kSoundtrackWait = std::chrono::seconds(60);

// Texts in a timeline keep every byte; JSON wants UTF-8, so bytes that are not are replaced.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// A body sent as it stands. Given the body itself, the library compresses every text reply
// with Brotli at its slowest setting when the browser accepts it: half a second of CPU for the
// timeline's 100 kB, more than all else the page waits for on open, to save nothing on
// 127.0.0.1. A body given by a provider of known length it sends as it is.
void Send(httplib::Response& res, std::string body, const char* type) {
  // The body goes into a shared_ptr because the provider lambda is copied and called after the
  // handler returns, so the text must live as long as the provider does; the size is given up
  // front, so the length is known.
  auto shared = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(shared->size(), type, [shared](size_t offset, size_t length, httplib::DataSink& sink) {
    // An offset past the end refuses to write; an offset equal to the size writes zero bytes.
    if (offset > shared->size()) return false;
    return sink.write(shared->data() + offset, std::min(length, shared->size() - offset));
  });
}

void Reply(httplib::Response& res, int status, const json& body) {
  res.status = status;
  Send(res, Dump(body), "application/json");
}

void Fail(httplib::Response& res, int status, const std::string& error) { Reply(res, status, {{"error", error}}); }

// Equal texts in a time that does not tell where they differ.
bool SameSecret(const std::string& a, const std::string& b) {
  // Texts of different lengths return at once, so only the length can show in the time taken.
  // Otherwise every byte pair is XORed into difference with no early exit, and the texts match
  // only if no bit was ever set.
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// Bounds whose magnitude is kNoLimit or more become null, so the page sees "no limit" rather than
// a huge number.
json Limit(double bound) { return std::abs(bound) >= kNoLimit ? json(nullptr) : json(bound); }

// A timeline that failed to compile gives only files, compiled false and the error. A compiled one
// gives every layer, effect and param, each tagged with the file and local line it came from.
json TimelineJson(const StudioSnapshot& snapshot) {
  json files = json::array();
  for (const TimelineSource& file : snapshot.files) files.push_back({{"name", file.name}, {"hash", file.hash}});
  json out = {{"files", files}, {"compiled", snapshot.compiled}};
  if (!snapshot.compiled) {
    out["error"] = snapshot.failure;
    return out;
  }
  const Timeline& timeline = snapshot.timeline.timeline;
  // Maps a line of the joined sources to a file name and a line within it; a negative file index
  // gives an empty name.
  auto where = [&](int line) {
    const auto [file, local] = snapshot.Locate(line);
    return json{{"file", file >= 0 ? snapshot.files[static_cast<size_t>(file)].name : ""}, {"line", local}};
  };
  out["name"] = timeline.name;
  out["start"] = timeline.start;
  out["end"] = timeline.end;
  out["marks"] = timeline.marks;
  // The tempo is null when the timeline has none.
  out["tempo"] = timeline.tempo ? json{{"bpm", timeline.tempo->bpm},
                                       {"beatsPerBar", timeline.tempo->beatsPerBar},
                                       {"offset", timeline.tempo->offset}}
                                : json(nullptr);
  json layers = json::array();
  for (const TimelineLayer& layer : timeline.layers) {
    json effects = json::array();
    for (const TimelineEffect& effect : layer.effects) {
      json params = json::array();
      for (const TimelineParam& param : effect.params) {
        json keys = json::array();
        // Each key is sent as a two-element array [fraction, value].
        for (const TimelineKey& key : param.keys) keys.push_back({key.fraction, key.value});
        json p = {{"name", param.name}, {"mode", param.mode}, {"value", param.value},
                  {"keys", keys}, {"min", Limit(param.minValue)}, {"max", Limit(param.maxValue)},
                  {"text", param.text}, {"frequency", param.frequency}, {"amplitude", param.amplitude},
                  {"offset", param.offset}, {"phase", param.phaseDegrees}};
        // Merges the "file" and "line" fields into the param's object.
        p.update(where(param.line));
        params.push_back(p);
      }
      json e = {{"command", effect.command}, {"subCommand", effect.subCommand}, {"params", params}};
      e.update(where(effect.line));
      effects.push_back(e);
    }
    json l = {{"name", layer.name},   {"start", layer.start},   {"length", layer.length},
              {"offset", layer.offset}, {"scale", layer.scale}, {"depth", layer.depth},
              {"enabled", layer.enabled != 0}, {"effects", effects}};
    l.update(where(layer.line));
    layers.push_back(l);
  }
  out["layers"] = layers;
  return out;
}

json SchemaJson() {
  json commands = json::array();
  for (const CommandSchema& command : CommandSchemas()) {
    json params = json::array();
    for (const ParamSchema& param : command.params)
      params.push_back({{"name", param.name}, {"kind", ParamKindName(param.kind)}, {"unit", param.unit},
                        {"meaning", param.meaning}, {"lo", param.lo <= param.hi ? json(param.lo) : json(nullptr)},
                        {"hi", param.lo <= param.hi ? json(param.hi) : json(nullptr)}, {"words", param.words},
                        {"example", param.example}});
    commands.push_back({{"command", command.command}, {"subCommand", command.subCommand},
                        {"meaning", command.meaning}, {"params", params}});
  }
  return {{"commands", commands}};
}

std::optional<json> Body(const httplib::Request& req, httplib::Response& res) {
  // With no callback and exceptions off, bad JSON yields a discarded value instead of throwing. A
  // valid but non-object body, such as an array, is refused the same way.
  json body = json::parse(req.body, nullptr, false);
  if (body.is_discarded() || !body.is_object()) {
    Fail(res, 400, "malformed JSON: an object was expected");
    return std::nullopt;
  }
  return body;
}

// A field of the body of the type asked, or fallback when absent; throws on a wrong type.
template <typename T>
T Field(const json& body, const char* name, T fallback) {
  // A present field of the wrong type throws, and the throw names the field.
  const auto found = body.find(name);
  if (found == body.end()) return fallback;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) throw std::invalid_argument(std::string(name) + " must be a text");
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean()) throw std::invalid_argument(std::string(name) + " must be true or false");
  } else {
    if (!found->is_number()) throw std::invalid_argument(std::string(name) + " must be a number");
    // Integers must be whole and within 1e9 in magnitude before the conversion: 2.5 or 3e9 sent
    // for an int throws, while 7.0 becomes 7.
    if constexpr (std::is_integral_v<T>) {
      const double v = found->get<double>();
      if (v != std::floor(v) || std::abs(v) > 1e9) throw std::invalid_argument(std::string(name) + " must be a whole number");
    }
  }
  return found->get<T>();
}

// After a change: the page gets the new timeline, and the engine the compiled one when linked.
void ReplyOutcome(httplib::Response& res, StudioProject& project, StudioLink* link, const EditOutcome& outcome) {
  // A conflict gets 409 and any other refused edit gets 422; both carry the error and the conflict
  // flag.
  if (!outcome.ok) {
    Reply(res, outcome.conflict ? 409 : 422, {{"error", outcome.error}, {"conflict", outcome.conflict}});
    return;
  }
  json reply = {{"ok", true}, {"warnings", outcome.warnings}};
  std::string why = "no engine connected";
  // A failed push does not fail the edit. "engine" holds either "pushed" or the reason, which is
  // "no engine connected" when there is no link.
  reply["engine"] = link != nullptr && link->PushImage(outcome.image, why) ? "pushed" : why;
  StudioSnapshot snapshot;
  std::string readFailure;
  // The edit already succeeded, so a failed re-read still answers 200, with the read error in
  // place of the timeline.
  if (project.Snapshot(snapshot, readFailure))
    reply["timeline"] = TimelineJson(snapshot);
  else
    reply["timeline"] = {{"error", readFailure}};
  Reply(res, 200, reply);
}

// The soundtrack decoded once, in the background from the start, so that the page draws the
// timeline without waiting for it; requests for the waveform and the spectrum wait for it (at
// most kSoundtrackWait). Stopped and joined when the server's routes go.
class SoundtrackJob {
 public:
  explicit SoundtrackJob(std::string path) : path_(std::move(path)) {
    // The thread starts only in the constructor's body, after path_, stop_ and the lock members
    // are initialized.
    worker_ = std::thread([this] {
      // The page's own requests come first on a busy machine.
      setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
      SoundtrackPicture picture;
      std::string why;
      // stop_ is passed so that the destructor can cut a long analysis short.
      const bool ok = AnalyseSoundtrack(path_, picture, why, &stop_);
      std::lock_guard lock(mutex_);
      if (ok) {
        peaks_ = Dump({{"perSecond", kPeaksPerSecond}, {"peaks", picture.peaks}});
        spectrum_ = Dump({{"perSecond", kSpectrumColumnsPerSecond}, {"bands", kSpectrumStripBands},
                          {"levels", picture.spectrum}});
      } else {
        error_ = why;
      }
      // finished_ is set under the lock on success and on failure alike, and then all waiters
      // wake.
      finished_ = true;
      done_.notify_all();
    });
  }
  ~SoundtrackJob() {
    // Stops and then joins, so destroying the job blocks until AnalyseSoundtrack returns.
    stop_ = true;
    worker_.join();
  }
  SoundtrackJob(const SoundtrackJob&) = delete;
  SoundtrackJob& operator=(const SoundtrackJob&) = delete;

  // The body of the reply, peaks or spectrum; a failure's status and text otherwise.
  void Reply(bool spectrum, httplib::Response& res) {
    std::unique_lock lock(mutex_);
    // Waits at most kSoundtrackWait for finished_; the page is told to retry with 503 rather than
    // being held longer.
    if (!done_.wait_for(lock, kSoundtrackWait, [this] { return finished_; }))
      return Fail(res, 503, path_ + ": still decoding; ask again");
    // The cached body is copied into the reply while the lock is held.
    if (!error_.empty()) return Fail(res, 422, error_);
    res.status = 200;
    Send(res, spectrum ? spectrum_ : peaks_, "application/json");
  }

 private:
  const std::string path_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::string peaks_, spectrum_, error_;
  std::thread worker_;
};

// The page route only admits .js, .css and .html names, so the fallback covers html.
const char* ContentType(const std::string& name) {
  if (name.ends_with(".js")) return "text/javascript";
  if (name.ends_with(".css")) return "text/css";
  return "text/html; charset=utf-8";
}

}  // namespace

std::string NewStudioToken() {
  std::ifstream random("/dev/urandom", std::ios::binary);
  unsigned char bytes[16];
  // A short read gives an empty token, which the pre-routing check treats as refusing every
  // request.
  if (!random.read(reinterpret_cast<char*>(bytes), sizeof bytes)) return "";
  std::string token;
  // Each byte becomes two lowercase hex digits, high nibble first: 0xA7 becomes "a7", so 16 bytes
  // give 32 characters.
  for (const unsigned char b : bytes) {
    static const char* digits = "0123456789abcdef";
    token += digits[b >> 4];
    token += digits[b & 15];
  }
  return token;
}

void InstallStudio(httplib::Server& server, StudioProject& project, StudioLink* link, const StudioConfig& config) {
  server.set_payload_max_length(kMaxBodyBytes);
  server.set_read_timeout(5, 0);
  server.set_write_timeout(5, 0);
  server.set_keep_alive_timeout(5);
  server.set_keep_alive_max_count(1000);

  const std::string host1 = "127.0.0.1:" + std::to_string(config.port);
  const std::string host2 = "localhost:" + std::to_string(config.port);
  const std::string token = config.token;
  server.set_pre_routing_handler([=](const httplib::Request& req, httplib::Response& res) {
    const std::string host = req.get_header_value("Host");
    if (host != host1 && host != host2) {
      Fail(res, 403, "wrong Host");
      return httplib::Server::HandlerResponse::Handled;
    }
    // The header wins when both a header and a query token are given.
    const std::string given =
        req.has_header("X-Studio-Token") ? req.get_header_value("X-Studio-Token") : req.get_param_value("token");
    // An empty configured token refuses every request, so a failed NewStudioToken leaves the
    // server closed.
    if (token.empty() || !SameSecret(given, token)) {
      Fail(res, 403, "missing or wrong token");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Unhandled passes the request on to the routes.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Any exception a route does not catch itself ends here as a 500 with its message. This includes
  // a Field type error in seek or pause.
  server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr error) {
    std::string what = "internal error";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    Fail(res, 500, what);
  });

  const std::string web = config.webFolder;
  // The page's own files only: plain names, no folders.
  server.Get(R"(/(|[a-z][a-z0-9_-]*\.(?:js|css|html)))", [=](const httplib::Request& req, httplib::Response& res) {
    // An empty path ("/") serves index.html.
    const std::string name = req.matches[1].str().empty() ? "index.html" : req.matches[1].str();
    std::ifstream in(web + "/" + name, std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    // Reading from a stream that never opened leaves text empty, so checking is_open after the
    // read is enough.
    if (!in.is_open()) {
      Fail(res, 404, name + ": no such page file");
      return;
    }
    // The page's modules are loaded with the token too; it is hexadecimal, so safe to insert.
    size_t at;
    while ((at = text.find("{{TOKEN}}")) != std::string::npos) text.replace(at, 9, token);
    res.set_header("Cache-Control", "no-store");
    // Only same-origin scripts and styles may load, so the page cannot run inline script.
    res.set_header("Content-Security-Policy", "default-src 'self'; style-src 'self'; script-src 'self'");
    Send(res, std::move(text), ContentType(name));
  });

  server.Get("/api/timeline", [&project](const httplib::Request&, httplib::Response& res) {
    StudioSnapshot snapshot;
    std::string why;
    if (!project.Snapshot(snapshot, why)) return Fail(res, 500, why);
    Reply(res, 200, TimelineJson(snapshot));
  });
  server.Get("/api/schema", [](const httplib::Request&, httplib::Response& res) { Reply(res, 200, SchemaJson()); });

  // Decoding begins at install time. Both routes share the job, which is stopped and joined when
  // the last handler copy holding it goes.
  const std::shared_ptr<SoundtrackJob> soundtrack =
      config.soundtrack.empty() ? nullptr : std::make_shared<SoundtrackJob>(config.soundtrack);
  // One loop registers both /api/peaks and /api/spectrum, differing only in which cached body they
  // send.
  for (const bool spectrum : {false, true}) {
    server.Get(spectrum ? "/api/spectrum" : "/api/peaks", [soundtrack, spectrum](const httplib::Request&, httplib::Response& res) {
      if (soundtrack == nullptr) return Fail(res, 404, "no soundtrack given (--soundtrack FILE.mp3)");
      soundtrack->Reply(spectrum, res);
    });
  }

  server.Get("/api/position", [link](const httplib::Request&, httplib::Response& res) {
    if (link == nullptr) return Reply(res, 200, {{"connected", false}, {"problem", "no engine link"}});
    const LinkState state = link->Poll();
    // The position, kept in kLiveUnitMs units, is converted to seconds; a negative position means
    // unknown and is sent as null.
    Reply(res, 200, {{"connected", state.connected},
                     {"seconds", state.position < 0 ? json(nullptr) : json(state.position * kLiveUnitMs / 1000.0)},
                     {"paused", state.paused},
                     {"problem", state.problem}});
  });
  server.Post("/api/seek", [link](const httplib::Request& req, httplib::Response& res) {
    const auto body = Body(req, res);
    if (!body) return;
    const double seconds = Field<double>(*body, "seconds", -1);
    // The default of -1 makes a missing "seconds" fail here, as does anything above 1e6 or a
    // non-finite value.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 1e6) return Fail(res, 400, "seconds must be a time of 0 or more");
    std::string why = "no engine link";
    // Seconds become live units rounded to the nearest whole unit. A missing link and a failed
    // seek both answer 503.
    if (link == nullptr || !link->Seek(std::llround(seconds * 1000 / kLiveUnitMs), why)) return Fail(res, 503, why);
    Reply(res, 200, {{"ok", true}});
  });
  server.Post("/api/pause", [link](const httplib::Request& req, httplib::Response& res) {
    const auto body = Body(req, res);
    if (!body) return;
    // A body without "pause" pauses.
    const bool pause = Field<bool>(*body, "pause", true);
    std::string why = "no engine link";
    if (link == nullptr || !link->Pause(pause, why)) return Fail(res, 503, why);
    Reply(res, 200, {{"ok", true}});
  });

  // A small picture of the timeline as it stands, at a moment: drawn by the engine on demand.
  StudioPictures* pictures = config.pictures;
  server.Get("/api/frame", [&project, pictures](const httplib::Request& req, httplib::Response& res) {
    const std::string given = req.get_param_value("seconds");
    char* end = nullptr;
    // The whole text must parse: "1.5x" fails on *end. The empty text is refused separately,
    // because strtod on it leaves end at the terminating NUL.
    const double seconds = std::strtod(given.c_str(), &end);
    if (given.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0 || seconds > 1e5)
      return Fail(res, 400, "seconds must be a time of 0 or more");
    if (pictures == nullptr) return Fail(res, 503, "no engine to draw pictures");
    StudioSnapshot snapshot;
    std::string why;
    if (!project.Snapshot(snapshot, why)) return Fail(res, 500, why);
    if (!snapshot.compiled) return Fail(res, 422, snapshot.failure);
    std::string png;
    // Frames are sixtieths of a second, rounded: 2.5 seconds is frame 150.
    if (!pictures->Picture(snapshot.timeline.bytes, std::llround(seconds * 60), png, why)) return Fail(res, 503, why);
    res.set_header("Cache-Control", "no-store");
    res.set_content(png, "image/png");
  });

  StudioExport* exporter = config.exporter;
  server.Post("/api/export", [&project, exporter](const httplib::Request& req, httplib::Response& res) {
    const auto body = Body(req, res);
    if (!body) return;
    std::string name;
    double from = 0, to = -1;
    try {
      name = Field<std::string>(*body, "name", "");
      from = Field<double>(*body, "from", 0);
      to = Field<double>(*body, "to", -1);
    } catch (const std::exception& e) {
      return Fail(res, 400, e.what());
    }
    // Any negative "to" means to the end. A "to" from 0 up to "from" itself is refused: from 10 to
    // 10 fails, and from 10 to 10.5 passes.
    if (!std::isfinite(from) || !std::isfinite(to) || from < 0 || from > 1e5 || to > 1e5 || (to >= 0 && to <= from))
      return Fail(res, 400, "from and to are times of 0 or more, to after from (or none: to the end)");
    if (exporter == nullptr) return Fail(res, 503, "no engine to export with");
    StudioSnapshot snapshot;
    std::string why;
    if (!project.Snapshot(snapshot, why)) return Fail(res, 500, why);
    if (!snapshot.compiled) return Fail(res, 422, snapshot.failure);
    if (!exporter->Start(snapshot.timeline.bytes, name, from, to, why))
      return Fail(res, why.find("running already") != std::string::npos ? 409 : 400, why);
    // 202 only means the export started; its progress and result come from GET /api/export.
    Reply(res, 202, {{"ok", true}, {"file", "export/" + name}});
  });
  server.Get("/api/export", [exporter](const httplib::Request&, httplib::Response& res) {
    if (exporter == nullptr) return Fail(res, 503, "no engine to export with");
    const ExportStatus status = exporter->Status();
    Reply(res, 200, {{"running", status.running}, {"done", status.done}, {"failed", status.failed},
                     {"file", status.file}, {"error", status.error}, {"report", status.report},
                     {"seconds", status.seconds}, {"bytes", status.bytes}});
  });

  server.Post("/api/edit", [&project, link](const httplib::Request& req, httplib::Response& res) {
    const auto body = Body(req, res);
    if (!body) return;
    StudioEdit edit;
    try {
      edit.file = Field<std::string>(*body, "file", "");
      edit.hash = Field<std::string>(*body, "hash", "");
      edit.kind = Field<std::string>(*body, "kind", "");
      edit.field = Field<std::string>(*body, "field", "");
      // Indices default to -1 when absent.
      edit.layer = Field<int>(*body, "layer", -1);
      edit.effect = Field<int>(*body, "effect", -1);
      edit.param = Field<int>(*body, "param", -1);
      edit.key = Field<int>(*body, "key", -1);
      // A NaN default means a missing value fails the finiteness check below for every kind that
      // needs one.
      edit.value = Field<double>(*body, "value", NAN);
      edit.place = Field<double>(*body, "place", NAN);
    } catch (const std::exception& e) {
      return Fail(res, 400, e.what());
    }
    if (!IsTimelineFileName(edit.file)) return Fail(res, 400, "file must name a timeline .txt file of the production");
    // Only these three kinds carry no value; every other kind needs a finite one.
    const bool valued = edit.kind != "key-delete" && edit.kind != "layer-duplicate" && edit.kind != "layer-delete";
    if (valued && !std::isfinite(edit.value)) return Fail(res, 400, "value must be a finite number");
    ReplyOutcome(res, project, link, project.Apply(edit));
  });
  server.Post("/api/undo", [&project, link](const httplib::Request&, httplib::Response& res) {
    // Undo and redo take no body and answer exactly as an edit does.
    ReplyOutcome(res, project, link, project.Undo());
  });
  server.Post("/api/redo", [&project, link](const httplib::Request&, httplib::Response& res) {
    ReplyOutcome(res, project, link, project.Redo());
  });
}
