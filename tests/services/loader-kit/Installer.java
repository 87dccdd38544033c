import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.Properties;

/** Installs a loader version into a launcher's folder, or misbehaves as install.properties says. */
public class Installer {
  public static void main(String[] arguments) throws Exception {
    Properties script = new Properties();
    script.load(resource("install.properties"));
    if (arguments.length != 2 || !arguments[0].equals(script.getProperty("option"))) {
      fail("unrecognised option");
    }
    Path home = Path.of(arguments[1]);
    if (!Files.exists(home.resolve("launcher_profiles.json"))) {
      fail("there is no launcher profile in " + home);
    }

    String id = script.getProperty("id");
    if (Boolean.parseBoolean(script.getProperty("writesVersion"))) {
      unpack("version.json", home.resolve("versions").resolve(id).resolve(id + ".json"));
      unpack("patched.jar", home.resolve("libraries").resolve(script.getProperty("patchedPath")));
    }
    resource("output.txt").transferTo(System.out);
    System.out.flush();
    if (Boolean.parseBoolean(script.getProperty("hangs"))) {
      Thread.currentThread().join();
    }
    System.exit(Integer.parseInt(script.getProperty("exitCode")));
  }

  private static InputStream resource(String name) {
    return Installer.class.getResourceAsStream("/" + name);
  }

  private static void unpack(String name, Path target) throws IOException {
    Files.createDirectories(target.getParent());
    Files.copy(resource(name), target, StandardCopyOption.REPLACE_EXISTING);
  }

  private static void fail(String message) {
    System.err.println(message);
    System.exit(1);
  }
}
