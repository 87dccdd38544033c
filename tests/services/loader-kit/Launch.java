package net.minecraft.launchwrapper;

import java.io.File;
import java.util.ArrayList;
import java.util.List;

/** Loads the tweaker that the arguments name, tells what the class path holds and hands over to the game. */
public class Launch {
  public static void main(String[] arguments) throws Exception {
    String tweaker = null;
    List<String> rest = new ArrayList<>();
    for (int i = 0; i < arguments.length; i++) {
      if (arguments[i].equals("--tweakClass") && i + 1 < arguments.length) {
        tweaker = arguments[++i];
      } else {
        rest.add(arguments[i]);
      }
    }
    // The tweaker lies in the loader's own jar, so this fails without it.
    Class.forName(tweaker);
    List<String> names = new ArrayList<>();
    List<String> missing = new ArrayList<>();
    for (String entry : System.getProperty("java.class.path").split(File.pathSeparator)) {
      File file = new File(entry);
      names.add(file.getName());
      if (!file.isFile()) missing.add(file.getName());
    }
    String line = "Tweaker " + tweaker + ", class path " + String.join(" ", names);
    System.out.println(missing.isEmpty() ? line : line + ", missing " + String.join(" ", missing));
    System.out.flush();
    System.setProperty("standin.loader", Launch.class.getName());
    Class.forName("net.minecraft.client.main.Main").getMethod("main", String[].class)
        .invoke(null, (Object) rest.toArray(new String[0]));
  }
}
