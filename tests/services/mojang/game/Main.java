package net.minecraft.client.main;

import java.awt.Frame;
import java.awt.GraphicsEnvironment;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.io.OutputStreamWriter;
import java.io.PrintStream;
import java.io.Writer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.StandardCopyOption;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Date;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import java.util.zip.GZIPOutputStream;

/**
 * The game as the launcher sees it: its lines on standard output and in logs/latest.log, a window, crash reports, and
 * an exit as its script says. As the game's logger does at start, the last run's latest.log is renamed and compressed
 * to logs/yyyy-MM-dd-N.log.gz before a new latest.log begins. The script is the property "standin.script" or the file standin-script.txt in the game
 * directory: steps separated by blanks or commas (the launcher splits its Java options at blanks), run after start-up.
 *
 * <pre>
 *   load        prints "Sound engine started" and joins the server of the command line (done first unless named)
 *   stall       never loads
 *   nowindow    opens no window (must come first)
 *   wait:MS     sleeps
 *   print:N     prints N numbered lines
 *   say:TEXT    prints TEXT, with '_' for blanks
 *   token       prints the access token, as old versions did
 *   child       starts a process of its own that runs until killed, and prints its id
 *   exit:N      stops cleanly ("Stopping!") for 0, else just ends with N
 *   crash       writes a crash report and ends with -1
 *   die         ends at once with 1, writing nothing more
 * </pre>
 *
 * Without exit, crash or die the game runs until its window is closed or it is killed.
 */
public final class Main {
  private static final Object lock = new Object();
  private static final SimpleDateFormat clock = new SimpleDateFormat("HH:mm:ss");
  private static PrintStream out;
  private static Writer log;
  private static File gameDir;
  private static Frame window;

  public static void main(String[] arguments) throws Exception {
    // A child only lives: it must not take over the parent's log.
    if (Boolean.getBoolean("standin.child")) {
      synchronized (lock) {
        while (true) lock.wait();
      }
    }
    Map<String, String> options = options(arguments);
    gameDir = new File(options.getOrDefault("gameDir", "."));
    out = new PrintStream(new FileOutputStream(java.io.FileDescriptor.out), true, "UTF-8");
    File logs = new File(gameDir, "logs");
    logs.mkdirs();
    File latest = new File(logs, "latest.log");
    File rolled = null;
    String rollFailure = null;
    try {
      rolled = rollOver(latest);
    } catch (IOException e) {
      // Windows refuses the rename while another process holds the file without sharing its deletion.
      rollFailure = e.toString();
    }
    log = new OutputStreamWriter(new FileOutputStream(latest), StandardCharsets.UTF_8);
    if (rollFailure != null) line("main", "ERROR", "Could not roll over latest.log: " + rollFailure);
    if (rolled != null) compress(rolled);

    List<String> steps = script();
    String version = options.getOrDefault("version", "unknown");
    line("main", "INFO", "Setting user: " + options.getOrDefault("username", "Player"));
    String loader = System.getProperty("standin.loader");
    if (loader != null) line("main", "INFO", "Loaded through " + loader);
    line("main", "INFO", "Backend library: LWJGL version 3.3.3 stand-in");
    line("Render thread", "INFO", "Game version " + version + ", directory " + gameDir.getPath());
    if (!steps.contains("nowindow")) openWindow("Minecraft* " + version, options);
    if (!steps.contains("load") && !steps.contains("stall")) steps.add(0, "load");

    for (String step : steps) run(step, options);
    synchronized (lock) {
      while (true) lock.wait();
    }
  }

  private static void run(String step, Map<String, String> options) throws Exception {
    String name = step.contains(":") ? step.substring(0, step.indexOf(':')) : step;
    String value = step.contains(":") ? step.substring(step.indexOf(':') + 1) : "";
    switch (name) {
      case "load":
        line("Render thread", "INFO", "Sound engine started");
        String server = options.getOrDefault("quickPlayMultiplayer", options.get("server"));
        if (server != null) {
          String host = server.contains(":") ? server.substring(0, server.lastIndexOf(':')) : server;
          String port = server.contains(":") ? server.substring(server.lastIndexOf(':') + 1)
              : options.getOrDefault("port", "25565");
          line("Render thread", "INFO", "Connecting to " + host + ", " + port);
        }
        break;
      case "wait":
        Thread.sleep(Long.parseLong(value));
        break;
      case "print":
        for (int i = 1; i <= Integer.parseInt(value); i++) line("Render thread", "INFO", "Line " + i);
        break;
      case "say":
        line("Render thread", "INFO", value.replace('_', ' '));
        break;
      case "token":
        line("main", "INFO", "(Session ID is token:" + options.getOrDefault("accessToken", "")
            + ":" + options.getOrDefault("uuid", "") + ")");
        break;
      case "child":
        Process child = new ProcessBuilder(new File(System.getProperty("java.home"), "bin/java").getPath(),
            "-Djava.awt.headless=true", "-Dstandin.child=true", "-cp", System.getProperty("java.class.path"),
            Main.class.getName(), "--gameDir", gameDir.getPath())
            .redirectOutput(ProcessBuilder.Redirect.DISCARD).redirectError(ProcessBuilder.Redirect.DISCARD).start();
        line("Render thread", "INFO", "Started child process " + child.pid());
        break;
      case "exit":
        int code = Integer.parseInt(value);
        if (code == 0) stop();
        end(code);
        break;
      case "crash":
        crash();
        break;
      case "die":
        Runtime.getRuntime().halt(1);
        break;
      default:
        break;
    }
  }

  /** Renames a non-empty latest.log to the first free yyyy-MM-dd-N.log of its day, and gives that file. */
  private static File rollOver(File latest) throws IOException {
    if (latest.length() == 0) return null;
    String day = new SimpleDateFormat("yyyy-MM-dd").format(new Date(latest.lastModified()));
    File folder = latest.getParentFile();
    int index = 1;
    while (new File(folder, day + "-" + index + ".log.gz").exists()) index++;
    File rolled = new File(folder, day + "-" + index + ".log");
    Files.move(latest.toPath(), rolled.toPath(), StandardCopyOption.ATOMIC_MOVE);
    return rolled;
  }

  private static void compress(File rolled) throws IOException {
    File packed = new File(rolled.getPath() + ".gz");
    try (InputStream in = Files.newInputStream(rolled.toPath());
        OutputStream out = new GZIPOutputStream(new FileOutputStream(packed))) {
      in.transferTo(out);
    }
    Files.delete(rolled.toPath());
  }

  private static Map<String, String> options(String[] arguments) {
    Map<String, String> options = new HashMap<>();
    for (int i = 0; i < arguments.length; i++) {
      if (!arguments[i].startsWith("--")) continue;
      String key = arguments[i].substring(2);
      boolean hasValue = i + 1 < arguments.length && !arguments[i + 1].startsWith("--");
      options.put(key, hasValue ? arguments[++i] : "true");
    }
    return options;
  }

  private static List<String> script() throws IOException {
    String text = System.getProperty("standin.script");
    File file = new File(gameDir, "standin-script.txt");
    if (text == null && file.isFile()) text = new String(Files.readAllBytes(file.toPath()), StandardCharsets.UTF_8);
    List<String> steps = new ArrayList<>();
    if (text == null) return steps;
    for (String step : text.trim().split("[\\s,]+")) {
      if (!step.isEmpty()) steps.add(step);
    }
    return steps;
  }

  private static void openWindow(String title, Map<String, String> options) {
    if (GraphicsEnvironment.isHeadless()) {
      line("main", "WARN", "No display: running without a window");
      return;
    }
    window = new Frame(title);
    window.setSize(Integer.parseInt(options.getOrDefault("width", "854")),
        Integer.parseInt(options.getOrDefault("height", "480")));
    window.addWindowListener(new WindowAdapter() {
      @Override
      public void windowClosing(WindowEvent event) {
        stop();
        end(0);
      }
    });
    window.setVisible(true);
  }

  private static void stop() {
    line("Render thread", "INFO", "Stopping!");
  }

  private static void crash() throws IOException {
    File folder = new File(gameDir, "crash-reports");
    folder.mkdirs();
    String stamp = new SimpleDateFormat("yyyy-MM-dd_HH.mm.ss").format(new Date());
    File report = new File(folder, "crash-" + stamp + "-client.txt");
    String text = "---- Minecraft Crash Report ----\n// Who set us up the TNT?\n\nTime: " + new Date()
        + "\nDescription: Scripted crash\n\njava.lang.IllegalStateException: Scripted crash\n"
        + "\tat net.minecraft.client.main.Main.crash(Main.java)\n";
    Files.write(report.toPath(), text.getBytes(StandardCharsets.UTF_8));
    synchronized (lock) {
      for (String part : text.split("\n")) write(part);
    }
    line("Render thread", "FATAL", "#@!@# Game crashed! Crash report saved to: #@!@# " + report.getPath());
    end(-1);
  }

  private static void end(int code) {
    synchronized (lock) {
      try {
        log.flush();
      } catch (IOException ignored) {
        // The exit code still tells.
      }
    }
    if (window != null) window.dispose();
    System.exit(code);
  }

  private static void line(String thread, String level, String text) {
    synchronized (lock) {
      write("[" + clock.format(new Date()) + "] [" + thread + "/" + level + "]: " + text);
    }
  }

  private static void write(String text) {
    out.println(text);
    try {
      log.write(text + "\n");
      log.flush();
    } catch (IOException ignored) {
      // Standard output has it.
    }
  }
}
