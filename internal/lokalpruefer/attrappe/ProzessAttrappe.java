// A stand-in for the validator's command line, for testing how Zelto runs the
// local checker and reads its output: the arguments and environment it is
// started with, notices around the report, encodings, missing reports, time
// limits and cancellation. It judges nothing: whether an invoice is valid is
// never decided here, only which report text comes back. A marker
// "ATTRAPPE:<scenario>" in the checked file picks the scenario.
import java.io.PrintStream;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public class ProzessAttrappe {
  // After the heap limit, which grows with the file up to 512 MiB.
  static final List<String> JVM = Arrays.asList("-XX:+ExitOnOutOfMemoryError", "-Djava.awt.headless=true",
      "-Dfile.encoding=UTF-8", "-Dstdout.encoding=UTF-8", "-Dstderr.encoding=UTF-8", "-Dsun.stdout.encoding=UTF-8",
      "-Dsun.stderr.encoding=UTF-8");

  static int tiefe(int n) {
    return n == Integer.MIN_VALUE ? 0 : tiefe(n + 1) + 1;
  }

  static void abbruch(String grund) {
    System.err.println("ATTRAPPE-FEHLER: " + grund);
    System.exit(3);
  }

  static final String GUELTIG = "<validation filename=\"pruefling\"><xml><summary status=\"valid\"/>"
      + "<messages></messages></xml><summary status=\"valid\"/></validation>";

  public static void main(String[] args) throws Exception {
    // The command line the checker must be started with.
    if (args.length != 5 || !args[0].equals("--no-notices") || !args[1].equals("--action")
        || !args[2].equals("validate") || !args[3].equals("--source")
        || !(args[4].equals("pruefling.pdf") || args[4].equals("pruefling.xml")))
      abbruch("Argumente " + Arrays.toString(args));
    List<String> jvm = ManagementFactory.getRuntimeMXBean().getInputArguments();
    if (jvm.isEmpty() || !jvm.get(0).matches("-Xmx[0-9]+m") || !jvm.subList(1, jvm.size()).equals(JVM))
      abbruch("JVM-Argumente " + jvm);
    long heapMiB = Long.parseLong(jvm.get(0).substring(4, jvm.get(0).length() - 1));
    if (heapMiB < 256 || heapMiB > 512) abbruch("Heap " + heapMiB + " MiB");
    String opts = System.getenv("JAVA_TOOL_OPTIONS");
    if (opts == null || !opts.isEmpty()) abbruch("JAVA_TOOL_OPTIONS=" + opts);
    String befehl = System.getProperty("sun.java.command", "");
    if (!befehl.startsWith("/") || !befehl.contains("Mustang-CLI.jar ")) abbruch("kein voller Jar-Pfad: " + befehl);

    Path datei = Path.of(args[4]);
    if (!Files.isRegularFile(datei)) abbruch("Datei fehlt im Arbeitsordner: " + datei.toAbsolutePath());
    String inhalt = new String(Files.readAllBytes(datei), StandardCharsets.ISO_8859_1);
    Matcher m = Pattern.compile("ATTRAPPE:([a-z0-9-]+)(?::([A-Za-z0-9_-]+))?").matcher(inhalt);
    boolean gefunden = m.find();
    String szenario = gefunden ? m.group(1) : "gueltig";
    String kennung = gefunden && m.group(2) != null ? m.group(2) : "";
    PrintStream aus = new PrintStream(System.out, true, StandardCharsets.UTF_8);

    switch (szenario) {
      case "gueltig":
        aus.print(GUELTIG);
        break;
      case "umschlag":
        aus.println("Mustang-CLI Hinweis: Lizenz ...");
        aus.println("INFO org.example.Validator - beginne");
        aus.println("<validation filename=\"pruefling.pdf\"><pdf><summary status=\"valid\"/></pdf>"
            + "<xml><info><version>2</version><profile> urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0 </profile></info>"
            + "<rules><fired>27</fired><failed>1</failed></rules>"
            + "<messages><warning type=\"5\" location=\"/rsm:CrossIndustryInvoice\" criterion=\"[BR-DE-21] x\">"
            + "Die Spezifikationskennung\n   passt <b>nicht</b></warning>"
            + "<info>Hinweis [ID fx-7]</info></messages><summary status=\"valid\"/></xml>"
            + "<summary status=\"valid\"/></validation>");
        aus.println("INFO org.example.Validator - fertig");
        break;
      case "fehler-trotz-gueltig":
        aus.print("<validation><xml><messages><error type=\"4\" criterion=\"[BR-CO-25] Fälligkeit\">"
            + "Fälligkeitsdatum fehlt</error></messages></xml><summary status=\"valid\"/></validation>");
        break;
      case "ohne-summary":
        aus.print("<validation><xml><messages/></xml></validation>");
        break;
      case "kein-bericht":
        for (int i = 1; i <= 4; i++) System.err.println("stderr " + i);
        for (int i = 1; i <= 4; i++) aus.println("stdout " + i);
        break;
      case "cp1252": {
        String bericht = "<validation><xml><messages><error>Pr\u00fcfung f\u00fcr \u201eK\u00e4ufer\u201c</error>"
            + "</messages></xml><summary status=\"invalid\"/></validation>";
        System.out.write(bericht.getBytes("windows-1252"));
        System.out.flush();
        break;
      }
      case "verkehrt":
        aus.println("Vorspann </validation>");
        aus.println("<validation><summary status=\"valid\"/>");
        aus.println("abgeschnitten");
        break;
      case "kaputt":
        aus.print("<validation><xml><messages><error>x</warning></xml></validation>");
        break;
      case "schlafen": {
        // A helper of its own as well: ending the run must end both.
        new ProcessBuilder("/bin/sh", "-c", "sleep 300; : " + kennung).start();
        Thread.sleep(300_000);
        break;
      }
      case "exit1":
        aus.print(GUELTIG);
        aus.flush();
        System.exit(1);
        break;
      case "speicher": {
        // Fills the heap: the runtime must end at once, without the handler below.
        List<long[]> halde = new java.util.ArrayList<>();
        try {
          while (true) halde.add(new long[1 << 20]);
        } catch (OutOfMemoryError e) {
          halde.clear();
          aus.print(GUELTIG);
        }
        break;
      }
      case "tief":
        // As a parser ends on a too deeply nested document.
        aus.println("Exception in thread \"main\" java.lang.StackOverflowError");
        aus.println("\tat org.example.Parser.element(Parser.java:12)");
        aus.println("\tat org.example.Parser.element(Parser.java:12)");
        System.exit(1);
        break;
      case "stumm-exit1":
        System.exit(1);
        break;
      default:
        abbruch("unbekanntes Szenario " + szenario);
    }
    aus.flush();
  }
}
