/*
 * Checks the rules of instant replay that need neither a screen nor an encoder. They follow a
 * replay's course: settings give the ring size and frame rate, the window's place gives the
 * capture area and output, and a CapturePlan becomes the ffmpeg command line that records short
 * segments in a ring. Saving then waits for the last segments, picks those around the requested
 * moment and describes the result.
 */
#include "media/instant_replay_rules.h"

#include <limits>

#include "support/support.h"

namespace mirn {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

// The ends of the range stand for request times that would overflow if simply added to or
// subtracted from.
constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

TEST(InstantReplaySettings, ReadRulesGiveTheRingTheLengthAndTheRate) {
  // A length other than 15, 30 or 60 is treated as 30. With segments of two seconds the ring holds
  // more than is saved: 12 files are 24 seconds for a replay of 15, and 35 files are 70 seconds
  // for one of 60.
  const std::vector<std::tuple<std::int64_t, int, int>> seconds{{15, 12, 15}, {30, 20, 30}, {60, 35, 60},
                                                                {45, 20, 30}, {0, 20, 30},  {-15, 20, 30}};
  for (const auto& [setting, ring, length] : seconds) {
    EXPECT_EQ(ir_ring_files(setting), ring) << setting;
    EXPECT_EQ(ir_save_seconds(setting), length) << setting;
  }
  EXPECT_EQ(ir_frames_per_second(30), 30);
  // A rate other than 30 becomes 60.
  EXPECT_EQ(ir_frames_per_second(24), 60);
  EXPECT_EQ(ir_frames_per_second(60), 60);
}

// The area is in screen coordinates and the origin is the corner of the chosen output. On Windows
// the command needs the difference: 2000 - 1920 = 80 across and 100 - 0 = 100 down.
CapturePlan windows_plan() {
  return {.source = "ddagrab",
          .output = 1,
          .origin_x = 1920,
          .origin_y = 0,
          .area = {2000, 100, 1280, 720},
          .fps = 30,
          .ring_files = 12,
          .encoder = "h264_amf",
          .segment_pattern = Path("C:\\Users\\a b\\seg%03d.ts")};
}

TEST(InstantReplayCommand, WindowsCapturesTheWindowFromItsOutputWithTheGraphicsCardsEncoder) {
  // The order matters, as ffmpeg applies options to the next file named: those before -i belong to
  // the capture, those after it to the segments. Frames from ddagrab lie in graphics memory, so
  // hwdownload must come before the scaling. A key frame is forced every two seconds, matching the
  // segment time, because a segment can only start at one; -g 60 is the same two seconds at 30
  // frames. The wrap of 12 makes the recorder overwrite its oldest file.
  EXPECT_THAT(recorder_arguments(windows_plan()),
              ElementsAreArray<std::string>(
                  {"-hide_banner",
                   "-loglevel",
                   "error",
                   "-f",
                   "lavfi",
                   "-i",
                   "ddagrab=output_idx=1:framerate=30:draw_mouse=0:offset_x=80:offset_y=100:video_size=1280x720",
                   "-vf",
                   "hwdownload,format=bgra,scale=-2:'min(1080,ih)':flags=fast_bilinear,format=nv12",
                   "-c:v",
                   "h264_amf",
                   "-usage",
                   "lowlatency",
                   "-quality",
                   "speed",
                   "-rc",
                   "cqp",
                   "-qp_i",
                   "22",
                   "-qp_p",
                   "24",
                   "-g",
                   "60",
                   "-force_key_frames",
                   "expr:gte(t,n_forced*2)",
                   "-f",
                   "segment",
                   "-segment_time",
                   "2",
                   "-segment_wrap",
                   "12",
                   "-reset_timestamps",
                   "1",
                   "-segment_format",
                   "mpegts",
                   "C:\\Users\\a b\\seg%03d.ts"}));
}

TEST(InstantReplayCommand, X11CapturesTheSameAreaOfItsDisplay) {
  auto plan = windows_plan();
  plan.source = "x11grab";
  plan.display = ":99";
  plan.fps = 60;
  plan.encoder = "libx264";
  const auto arguments = recorder_arguments(plan);
  // The slice skips the three general options at the front and ends after -tune zerolatency.
  // Unlike ddagrab, x11grab takes the area's screen position as it is, without subtracting the
  // origin.
  EXPECT_THAT(std::vector(arguments.begin() + 3, arguments.begin() + 21),
              ElementsAreArray<std::string>({"-f", "x11grab", "-framerate", "60", "-draw_mouse", "0", "-video_size",
                                             "1280x720", "-i", ":99+2000,100", "-vf",
                                             "scale=-2:'min(1080,ih)':flags=fast_bilinear,format=nv12", "-c:v",
                                             "libx264", "-preset", "ultrafast", "-tune", "zerolatency"}));
  EXPECT_EQ(arguments[23], "-g");
  // Two seconds at 60 frames.
  EXPECT_EQ(arguments[24], "120");
}

TEST(InstantReplayCommand, EachEncoderHasItsTuning) {
  EXPECT_EQ(encoder_own_arguments("h264_nvenc").size(), 10U);
  EXPECT_THAT(encoder_own_arguments("h264_qsv"), ElementsAre("-preset", "veryfast", "-global_quality", "23"));
  // An unknown encoder name gets the arguments of libx264.
  EXPECT_EQ(encoder_own_arguments("anything"), encoder_own_arguments("libx264"));
}

TEST(InstantReplayCapture, TheWindowMustBeLargeEnoughAndBecomesEven) {
  // The smallest window is 200 by 150, both included. An odd width or height loses one pixel, so
  // 1281 by 721 becomes 1280 by 720, while the position may be odd or negative. The nv12 format
  // stores colour for blocks of two by two pixels, which is why even sizes are needed.
  EXPECT_EQ(error_of(capture_area({0, 0, 199, 400})), "game window too small");
  EXPECT_EQ(error_of(capture_area({0, 0, 400, 149})), "game window too small");
  EXPECT_EQ(must(capture_area({5, 7, 200, 150})), (platform::Rect{5, 7, 200, 150}));
  EXPECT_EQ(must(capture_area({-3, 0, 1281, 721})), (platform::Rect{-3, 0, 1280, 720}));
}

TEST(InstantReplayCapture, TheOutputThatHoldsTheWindowsCentreGivesTheOffsets) {
  using platform::Rect;
  // As the system lists them: the primary at (0, 0) need not come first.
  const std::vector<Rect> side_by_side{{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
  // The second output has negative coordinates, as it lies to the left of the primary and reaches
  // higher. left_one_first holds the same two in the other order, to show that the index follows
  // the list and not the position.
  const std::vector<Rect> left_of_primary{{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}};
  const std::vector<Rect> left_one_first{{-1280, -200, 1280, 1024}, {0, 0, 1920, 1080}};
  // The centre is the corner plus half the size. On the shared edge at 1920, a window at 1280 has
  // its centre at 1280 + 640 = 1920 and belongs to the right output; one at 1279 with width 1281
  // has it at 1279 + 640 = 1919 and belongs to the left.
  const struct {
    const std::vector<Rect>& outputs;
    Rect client;
    OutputChoice chosen;
  } cases[] = {
      {side_by_side, {100, 100, 1280, 720}, {0, 0, 0}},
      {side_by_side, {2200, 100, 1280, 720}, {1, 1920, 0}},
      {side_by_side, {1280, 0, 1280, 720}, {1, 1920, 0}},  // the centre on the shared edge: the right one's
      {side_by_side, {1279, 0, 1281, 720}, {0, 0, 0}},     // a pixel to the left of it, with the half rounded down
      {left_of_primary, {-1200, 50, 800, 600}, {1, -1280, -200}},
      {left_of_primary, {200, 50, 800, 600}, {0, 0, 0}},
      {left_one_first, {-1200, 50, 800, 600}, {0, -1280, -200}},
      {left_one_first, {200, 50, 800, 600}, {1, 0, 0}},
      {left_one_first, {200, 5000, 800, 600}, {0, 0, 0}},  // on none: the first, at screen coordinates
      {{}, {200, 50, 800, 600}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(choose_output(c.outputs, c.client), c.chosen) << c.client.x << "," << c.client.y;
  }

  // The encoder then takes the window from the left output's own corner.
  const Rect window{-1200, 50, 800, 600};
  const auto output = choose_output(left_of_primary, window);
  auto plan = windows_plan();
  plan.output = output.index;
  plan.origin_x = output.origin_x;
  plan.origin_y = output.origin_y;
  plan.area = window;
  // Argument 6 is the capture source after -i. Subtracting the negative origin gives -1200 + 1280
  // = 80 and 50 + 200 = 250.
  EXPECT_EQ(recorder_arguments(plan)[6],
            "ddagrab=output_idx=1:framerate=30:draw_mouse=0:offset_x=80:offset_y=250:video_size=800x600");
}

TEST(InstantReplaySave, TheWaitEndsOnceTheSegmentsAfterTheMomentAreWritten) {
  const std::int64_t now = 1'000'000;
  // The wait runs until 2600 ms after the requested moment and is held between 0 and 5000. A
  // moment 3000 ms ago is 400 ms past that point, so nothing is left to wait for; one 10 seconds
  // ahead is capped.
  const std::vector<std::pair<std::int64_t, std::int64_t>> cases{
      {now + 10'000, 5000}, {now, 2600}, {now - 3000, 0}, {kMax, 5000}, {kMin, 0}};
  for (const auto& [at, wait] : cases) EXPECT_EQ(save_wait_ms(at, now), wait) << at;
  // Here the clock itself is at the lowest value, where a plain subtraction would overflow.
  EXPECT_EQ(save_wait_ms(0, kMin), 5000);
}

TEST(InstantReplaySave, TakesTheSegmentsAroundTheMomentInTheirOrder) {
  const auto segment = [](const char* name, std::int64_t ms) { return SegmentFile{Path(name), ms}; };
  // For a moment at 1,000,000 and 30 seconds, a segment's time must be above 969,500, which is the
  // length and another 500 ms back, and at most 1,002,400. Segments with equal times are ordered
  // by path, so a.ts comes before b.ts, and the time -1 is not taken.
  const auto chosen =
      choose_segments({segment("b.ts", 1'002'400), segment("early.ts", 969'500), segment("c.ts", 969'501),
                       segment("late.ts", 1'002'401), segment("a.ts", 1'002'400), segment("unknown.ts", -1)},
                      1'000'000, 30);
  std::vector<std::string> names;
  for (const auto& file : chosen) names.push_back(file.path.text());
  EXPECT_THAT(names, ElementsAre("c.ts", "a.ts", "b.ts"));
  // A time from another program at the ends of the range neither wraps nor takes everything.
  EXPECT_TRUE(choose_segments({segment("x.ts", 5)}, kMin, 60).empty());
  EXPECT_EQ(choose_segments({segment("x.ts", 5)}, kMax, 60).size(), 0U);
  EXPECT_EQ(choose_segments({segment("x.ts", kMax)}, kMax, 60).size(), 1U);
}

TEST(InstantReplaySave, RequestTimeIsAWholeNumberThatFits) {
  // The 7 is the fallback passed in below. It is used when the document is not an object or "at"
  // is missing, a fraction or text, and also for 9223372036854775808, which is one more than kMax.
  const std::vector<std::pair<const char*, std::int64_t>> cases{{R"({"at": 123})", 123},
                                                                {R"({"at": -5})", -5},
                                                                {R"({"at": 1.5})", 7},
                                                                {R"({"at": "123"})", 7},
                                                                {R"({"at": 9223372036854775808})", 7},
                                                                {R"({"at": 9223372036854775807})", kMax},
                                                                {"{}", 7},
                                                                {"[1]", 7},
                                                                {"null", 7}};
  for (const auto& [text, at] : cases) EXPECT_EQ(request_time(json(text), 7), at) << text;
}

TEST(InstantReplaySave, ListLinesQuoteForTheConcatReader) {
  // A quote cannot be escaped inside single quotes, so the quoting is closed, an escaped quote is
  // added and the quoting is opened again. Backslashes become forward slashes.
  EXPECT_EQ(concat_list_line(Path(R"(C:\cache\it's\seg001.ts)")), "file 'C:/cache/it'\\''s/seg001.ts'\n");
  // The start to cut is the recorded length minus the wanted one, so the end of the recording is
  // kept. An excess of 0.5 or 0.6 seconds is left in, 1.2 seconds is cut, and a length that is not
  // a number cuts nothing.
  EXPECT_FALSE(trim_start(30.5, 30));
  EXPECT_FALSE(trim_start(30.6, 30));
  EXPECT_EQ(trim_start(31.2, 30), "1.20");
  EXPECT_FALSE(trim_start(std::numeric_limits<double>::quiet_NaN(), 30));
}

TEST(InstantReplaySave, MetaCopiesTheRequestsDetailsInItsKeyOrder) {
  // Only known details are taken over: "x" is dropped, and the missing dimension becomes an empty
  // text, so the set of keys stays the same.
  const auto meta = instant_frame_meta(json(R"({"players": ["Alex"], "server": "mc.example", "x": 1})"), 0, 28);
  std::vector<std::string> keys;
  for (const auto& [key, value] : meta.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("title", "created", "seconds", "source", "highlight", "players", "server", "dimension",
                                "instant"));
  EXPECT_EQ(meta["players"], json(R"(["Alex"])"));
  EXPECT_EQ(meta["server"], "mc.example");
  EXPECT_EQ(meta["dimension"], "");
  EXPECT_EQ(meta["seconds"], 28);
  // A request that is not an object still gives a list of players, an empty one.
  EXPECT_EQ(instant_frame_meta(json("null"), 0, 30)["players"], Json::array());
  // Even the largest time must give a name of the usual shape, with a year of four digits.
  EXPECT_THAT(instant_frame_name(kMax), FullyMatches(R"(\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d_instant)"));
  EXPECT_THAT(meta["title"].get<std::string>(), FullyMatches(R"(Instant replay \d\d:\d\d)"));
}

}  // namespace
}  // namespace mirn
