import { once } from '../kit/cache.js';
import { jar } from '../kit/content.js';
import { compileJava } from '../kit/java.js';
import { MAIN_CLASS } from '../mojang/programs.js';

/** A loader's jar: its main class names itself in the property `standin.loader` and hands over to the game. */
export const loaderJar = once(async (mainClass) => {
  const parts = mainClass.split('.');
  const source = `package ${parts.slice(0, -1).join('.')};
    public class ${parts.at(-1)} {
      public static void main(String[] arguments) throws Exception {
        System.setProperty("standin.loader", "${mainClass}");
        Class.forName("${MAIN_CLASS}").getMethod("main", String[].class).invoke(null, (Object) arguments);
      }
    }`;
  return jar(await compileJava({ [`${parts.join('/')}.java`]: source }));
});
