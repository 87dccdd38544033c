package standin.server;

import java.io.BufferedReader;
import java.io.File;
import java.io.FileInputStream;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.net.InetSocketAddress;
import java.net.ServerSocket;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.text.SimpleDateFormat;
import java.util.ArrayList;
import java.util.Date;
import java.util.List;
import java.util.Properties;

/**
 * A game server as the launcher sees it: it reads its port from server.properties in its working folder, listens on
 * it, prints the ready line and takes console commands from standard input. Its script is the file
 * standin-server.txt in the working folder: steps separated by blanks, run before the ready line.
 *
 * <pre>
 *   deaf          never reads standard input
 *   ignore-stop   answers "stop" with a line and runs on
 *   child         starts a process of its own that runs until killed, and prints its id
 *   flood:N       prints N numbered lines
 *   bad-utf8      prints a line with bytes that are no UTF-8, ended by CR LF
 *   long:N        prints one line of N letters without a line feed, then a line feed
 *   crash         prints an error and ends with 3 right after the ready line
 *   slow:MS       sleeps before the ready line
 * </pre>
 *
 * "say TEXT" prints "[Server] TEXT"; "stop" prints "Stopping the server" and ends with 0.
 */
public final class Main {
  private static final SimpleDateFormat clock = new SimpleDateFormat("HH:mm:ss");
  private static PrintStream out;

  public static void main(String[] arguments) throws Exception {
    if (Boolean.getBoolean("standin.child")) {
      Object lock = new Object();
      synchronized (lock) {
        while (true) lock.wait();
      }
    }
    long started = System.nanoTime();
    out = new PrintStream(new FileOutputStream(java.io.FileDescriptor.out), true, "UTF-8");
    List<String> script = script();
    String kind = resource("server-kind.txt");
    line("INFO", "Starting " + kind + " server version " + resource("server-version.txt") + " as process "
        + ProcessHandle.current().pid());
    line("INFO", "Arguments: " + String.join(" ", arguments) + " heap " + Runtime.getRuntime().maxMemory() / 1048576);
    int port = port();
    ServerSocket socket = new ServerSocket();
    socket.bind(new InetSocketAddress("0.0.0.0", port));
    line("INFO", "Starting Minecraft server on *:" + port);
    File world = new File("world");
    world.mkdirs();
    Files.writeString(new File(world, "level.dat").toPath(), "a world of " + kind);
    boolean deaf = false;
    boolean ignoreStop = false;
    boolean crash = false;
    for (String step : script) {
      String[] parts = step.split(":", 2);
      String value = parts.length > 1 ? parts[1] : "";
      switch (parts[0]) {
        case "deaf" -> deaf = true;
        case "ignore-stop" -> ignoreStop = true;
        case "crash" -> crash = true;
        case "slow" -> Thread.sleep(Long.parseLong(value));
        case "child" -> {
          Process child = new ProcessBuilder(new File(System.getProperty("java.home"), "bin/java").getPath(),
              "-Dstandin.child=true", "-cp", System.getProperty("java.class.path"), Main.class.getName())
              .redirectOutput(ProcessBuilder.Redirect.DISCARD).redirectError(ProcessBuilder.Redirect.DISCARD)
              .redirectInput(ProcessBuilder.Redirect.PIPE).start();
          line("INFO", "Started child process " + child.pid());
        }
        case "flood" -> {
          int count = Integer.parseInt(value);
          for (int i = 1; i <= count; i++) out.print("flood line " + i + "\n");
          out.flush();
        }
        case "bad-utf8" -> {
          out.write(new byte[] {'b', 'a', 'd', ' ', (byte) 0xff, (byte) 0xc3, ' ', 'e', 'n', 'd', '\r', '\n'});
          out.flush();
        }
        case "long" -> {
          out.print("x".repeat(Integer.parseInt(value)) + "\n");
          out.flush();
        }
        default -> line("WARN", "unknown step " + step);
      }
    }
    double seconds = (System.nanoTime() - started) / 1e9;
    line("INFO", String.format("Done (%.3fs)! For help, type \"help\"", seconds));
    if (crash) {
      line("ERROR", "Encountered an unexpected exception: java.lang.IllegalStateException: the stand-in crashed");
      System.exit(3);
    }
    if (deaf) {
      Object lock = new Object();
      synchronized (lock) {
        while (true) lock.wait();
      }
    }
    BufferedReader input = new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
    String command;
    while ((command = input.readLine()) != null) {
      if (command.equals("stop")) {
        if (ignoreStop) {
          line("INFO", "Not stopping");
          continue;
        }
        line("INFO", "Stopping the server");
        socket.close();
        System.exit(0);
      } else if (command.startsWith("say ")) {
        line("INFO", "[Server] " + command.substring(4));
      } else {
        line("INFO", "Unknown or incomplete command: " + command);
      }
    }
    // Input closed: the launcher is gone. A real server keeps running.
    Object lock = new Object();
    synchronized (lock) {
      while (true) lock.wait();
    }
  }

  private static void line(String level, String text) {
    out.print("[" + clock.format(new Date()) + "] [Server thread/" + level + "]: " + text + "\n");
    out.flush();
  }

  private static String resource(String name) throws IOException {
    try (InputStream stream = Main.class.getResourceAsStream("/" + name)) {
      return stream == null ? "unknown" : new String(stream.readAllBytes(), StandardCharsets.UTF_8).trim();
    }
  }

  private static int port() throws IOException {
    Properties properties = new Properties();
    File file = new File("server.properties");
    if (file.isFile()) {
      try (InputStream stream = new FileInputStream(file)) {
        properties.load(stream);
      }
    }
    return Integer.parseInt(properties.getProperty("server-port", "25565").trim());
  }

  private static List<String> script() throws IOException {
    File file = new File("standin-server.txt");
    List<String> steps = new ArrayList<>();
    if (!file.isFile()) return steps;
    for (String step : Files.readString(file.toPath()).trim().split("\\s+")) {
      if (!step.isEmpty()) steps.add(step);
    }
    return steps;
  }
}
