/*
 * Turns raw error text into advice in English and German. Both public functions go through
 * diagnose, which starts from a general answer, lets matching_rule search the constant table for a
 * known pattern, and overwrites the answer when one is found. The search sees the original text
 * while the result carries a separately redacted copy, so redaction cannot hide a pattern from the
 * rules. No call depends on an earlier one.
 */
#include "core/diagnostics.h"

#include <array>

#include "base/text.h"
#include "core/version.h"

namespace mirn {
namespace {

// One row of the table: patterns to look for and what to tell the player. The views point at
// string literals, so a row owns no memory and the table can be built at compile time.
struct Rule {
  std::string_view code;
  std::string_view patterns;  ///< Lower case, between '|'; any one of them matches.
  std::string_view en;
  std::string_view de;
  std::string_view fix;  ///< Empty: none.
};

// In the order of matching: a text that fits two rules gets the earlier one.
constexpr auto kRules = std::to_array<Rule>({
    {"session", "invalid session|invalid token|unauthorized|please log in again|not logged in|invalid_grant",
     "Your Minecraft login has expired. Sign in again, then restart Minecraft to use the renewed session.",
     "Deine Minecraft-Anmeldung ist abgelaufen. Melde dich erneut an und starte Minecraft neu, damit es die erneuerte "
     "Sitzung verwendet.",
     "login"},
    {"java", "unsupportedclassversionerror|class file version|could not start java|unable to locate java",
     "This Java installation cannot start your game. Use the Java version managed by the launcher.",
     "Diese Java-Installation kann dein Spiel nicht starten. Verwende die vom Launcher verwaltete Java-Version.",
     "java"},
    {"memory",
     "outofmemoryerror|gc overhead limit|could not reserve enough space|invalid maximum heap|insufficient memory",
     "Minecraft ran out of memory, or the requested heap does not fit. Check the memory setting and large resource "
     "packs.",
     "Minecraft hat zu wenig Arbeitsspeicher oder der angeforderte Speicher passt nicht zum Rechner. Prüfe die "
     "RAM-Einstellung und große Resourcepacks.",
     "memory"},
    {"mods",
     "incompatible mod set|incompatible mods|requires version|could not find required mod|mod resolution "
     "encountered|modresolutionexception",
     "Some mods do not match this Minecraft or Fabric version. Check the listed mod requirements before starting "
     "again.",
     "Einige Mods passen nicht zur Minecraft- oder Fabric-Version. Prüfe die aufgeführten Mod-Anforderungen vor dem "
     "nächsten Start.",
     ""},
    {"mod_crash",
     "could not execute entrypoint stage|mixin apply failed|mixinapplyerror|exceptionininitializererror|components not "
     "bound yet|mixin transformation of",
     "A mod crashed while Minecraft was starting. Update or remove the mod named below, then start again.",
     "Ein Mod ist beim Start von Minecraft abgestürzt. Aktualisiere oder entferne den unten genannten Mod und starte "
     "dann neu.",
     ""},
    {"corrupt", "checksum mismatch|damaged (checksum)|invalid loc header|zip end header|zip exception|zipexception",
     "A downloaded file is damaged. Verify managed files so the launcher can download damaged files again.",
     "Eine heruntergeladene Datei ist beschädigt. Prüfe die verwalteten Dateien, damit der Launcher beschädigte "
     "Dateien erneut herunterladen kann.",
     "verify"},
    {"resourcepack",
     "resource reload failed|failed to load resource pack|failed to reload resources|stitcherexception|unable to fit",
     "A resource pack could not be loaded. Disable the recently added pack in Minecraft and try again.",
     "Ein Resourcepack konnte nicht geladen werden. Deaktiviere das zuletzt hinzugefügte Pack in Minecraft und "
     "versuche es erneut.",
     ""},
    {"disk", "no space left|not enough space|disk full|os error 112",
     "The drive is full. Free some storage space, then try again.",
     "Das Laufwerk ist voll. Gib Speicherplatz frei und versuche es erneut.", ""},
    // With the parenthesis, because system errors end in " (os error N)" and 50 to 59 or 5xx are other faults.
    {"permissions", "access is denied|access denied|permission denied|zugriff verweigert|os error 5)",
     "Windows blocked access to a file. Check the folder permissions and whether another program is using it.",
     "Windows hat den Zugriff auf eine Datei blockiert. Prüfe die Ordnerrechte und ob ein anderes Programm die Datei "
     "verwendet.",
     ""},
    {"graphics", "glfw error|opengl error|does not support opengl|failed to create window|pixel format|graphics driver",
     "Minecraft could not initialize the graphics driver. Update the driver from your graphics card manufacturer.",
     "Minecraft konnte den Grafiktreiber nicht initialisieren. Aktualisiere den Treiber beim Hersteller deiner "
     "Grafikkarte.",
     ""},
    {"http", "http 402|http 404|status not found|status code 402|status code 404",
     "A service returned an unexpected response. Try again shortly. The details identify the failing step.",
     "Ein Dienst hat eine unerwartete Antwort geliefert. Versuche es gleich erneut. In den Details steht der "
     "betroffene Schritt.",
     ""},
    // The last two are how our HTTP client words a failed name lookup and a failed connection.
    {"network",
     "timed out|timeout|connection refused|unknownhost|name resolution|network is unreachable|connection reset|server "
     "not reachable|host not found|connection failed",
     "The server could not be reached. Check your connection and try again shortly.",
     "Der Server ist nicht erreichbar. Prüfe deine Verbindung und versuche es gleich erneut.", ""},
});

// Full lower-casing differs from the simple one only in U+0130, which becomes 'i' and a combining dot above.
std::string lower_case_fully(std::string_view text) { return to_lower(replace_all(text, "\u0130", "i\u0307")); }

// Tries each rule's patterns as plain substrings and stops at the first hit. For
// "java.lang.OutOfMemoryError: Java heap space" the session and java rules find nothing, then
// "outofmemoryerror" matches and the memory rule is returned. Null means that no rule fits. The
// pointer leads into the constant table, so it stays valid for the whole run.
const Rule* matching_rule(std::string_view error_text) {
  // Only the text is lowered here, so a pattern with a capital letter in the table could not
  // match.
  const auto lower = lower_case_fully(error_text);
  for (const auto& rule : kRules) {
    for (const auto pattern : split(rule.patterns, '|')) {
      // Substrings, not words: "timeout" also matches inside "sockettimeoutexception". A new
      // pattern must therefore be specific enough not to occur in text meant for a later rule.
      if (contains(lower, pattern)) return &rule;
    }
  }
  return nullptr;
}

// Takes the text to match and the text to show separately, because the caller decides how the
// shown one is redacted. A text without a rule still gives a complete result: the general advice,
// with the code "unknown" and no fix from the defaults of the struct.
Diagnostic diagnose(std::string_view text, std::string details) {
  Diagnostic diagnostic{
      .en = "Minecraft could not finish this step. Copy the diagnostic report to help investigate.",
      .de = "Minecraft konnte diesen Schritt nicht abschließen. Kopiere den Diagnosebericht zur Untersuchung.",
      .details = std::move(details),
      .launcher = std::string(launcher_version()),
  };
  if (const auto* rule = matching_rule(text)) {
    diagnostic.code = rule->code;
    diagnostic.en = rule->en;
    diagnostic.de = rule->de;
    // An empty fix in the rule leaves the optional unset, so the result names no remedy instead of
    // one with an empty name. A full disk, for example, gives the code "disk" and no fix.
    if (!rule->fix.empty()) diagnostic.fix = std::string(rule->fix);
  }
  return diagnostic;
}

}  // namespace

Diagnostic build_diagnostic(std::string_view error_text) { return diagnose(error_text, redact_secrets(error_text)); }

// A pattern near the start of a long log still picks the rule, even when that part is no longer in
// the details.
Diagnostic build_report_diagnostic(std::string_view report) {
  return diagnose(report, redact_secrets_keeping_end(report));
}

}  // namespace mirn
