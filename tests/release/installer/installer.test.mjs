// The archive's installer as a mod manager runs it, read by an independent fomod library: every
// choice on the page, the files each one places below the game's Data folder, and the settings
// the plug-in then reads from them, through its own reader and through the real DLL in the
// stand-in game; and an update over settings a player edited, done as the README recommends, in
// Mod Organizer 2 and in Vortex as their guides describe them. Run by check-archive, which
// unpacks the archive and names what it built:
//   ORV_ARCHIVE_DIR  the unpacked archive      ORV_VERSION     the release version
//   ORV_WORK         a folder for game folders  ORV_WINE_RUN    the build tree's wine-run
//   ORV_FOMOD_TOOL   orv-fomod.exe              ORV_STANDIN_GAME, ORV_STEAM_API  the stand-in game

import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { register } from 'node:module';
import { fileURLToPath } from 'node:url';
import { JSDOM } from 'jsdom';

register('./extensionless.mjs', import.meta.url);
const { parseInfoDoc, parseModuleDoc } = await import('fomod');

const env = (name) => {
  const value = process.env[name];
  assert.ok(value, `${name} is not set: run tests/release/check-archive`);
  return value;
};
const archive = env('ORV_ARCHIVE_DIR');
const here = path.dirname(fileURLToPath(import.meta.url));

const xmlDocument = (file) =>
  new JSDOM(fs.readFileSync(path.join(archive, file)), { contentType: 'text/xml' }).window.document;

// Paths in the installer are Windows paths, and mod managers match them without letter case.
const normal = (p) => p.replaceAll('\\', '/');

const plugins = 'SFSE/Plugins';
const everyChoice = [`${plugins}/Orvelline.dll`, `${plugins}/orvelline-check.exe`, `${plugins}/Orvelline-readme.txt`,
  `${plugins}/Orvelline-license.txt`];
const settingsFile = `${plugins}/Orvelline.ini`;

// The file the plug-in writes, byte for byte, with the given values.
const settingsText = ([interiors, outsideShip]) =>
  `[General]\r\nbNoFastTravelInInteriors = ${interiors}\r\nbNoFastTravelOutsideShip = ${outsideShip}\r\n`;

const keep = 'Set in Orvelline.ini: keeps your settings';
const choices = [
  { name: keep, values: null, type: 'Recommended' },
  { name: 'Fast travel is refused in interiors unless you are aboard a ship', values: [true, false], type: 'Optional' },
  { name: 'Fast travel is refused unless you are aboard a ship', values: [false, true], type: 'Optional' },
];

const versions = "Orvelline loads on Starfield 1.8.86.0 to 1.13.61.0 and is tested on 1.10.32.0. SFSE does not load " +
  "it on 1.14.70.0 and later, today's 1.16.244.0 included: there it does nothing.";

test('info.xml names the mod, its author, this release and the game versions it loads on', () => {
  const info = parseInfoDoc(xmlDocument('fomod/info.xml'));
  assert.ok(info);
  assert.equal(info.data.Name, 'Orvelline');
  assert.equal(info.data.Author, 'Corvenna');
  assert.equal(info.data.Version, env('ORV_VERSION'));
  assert.ok(info.data.Description?.includes(versions), info.data.Description);
});

test('ModuleConfig.xml passes the ModuleConfig 5.0 rules', () => {
  execFileSync('xmllint', ['--noout', '--schema', path.join(here, 'ModuleConfig-5.0-subset.xsd'),
    path.join(archive, 'fomod/ModuleConfig.xml')], { stdio: 'pipe' });
});

const options = () => {
  const fomod = parseModuleDoc(xmlDocument('fomod/ModuleConfig.xml'));
  const group = [...[...fomod.steps][0].groups][0];
  return new Map([...group.options].map((option) => [option.name, option]));
};

test('one page offers one choice per effect, one to be taken, the recommended one first with the game versions', () => {
  const document = xmlDocument('fomod/ModuleConfig.xml');
  // The reader passes over the lists outside the page: a file there would go untested.
  for (const list of ['requiredInstallFiles', 'conditionalFileInstalls'])
    assert.equal(document.getElementsByTagName(list).length, 0, list);
  const fomod = parseModuleDoc(document);
  assert.ok(fomod?.isValid(), JSON.stringify(fomod?.reasonForInvalidity()?.reason));
  assert.equal(fomod.moduleName, 'Orvelline');
  assert.equal(fomod.installs.size, 0);
  const steps = [...fomod.steps];
  assert.equal(steps.length, 1);
  const groups = [...steps[0].groups];
  assert.equal(groups.length, 1);
  assert.equal(groups[0].behaviorType, 'SelectExactlyOne');
  assert.equal(groups[0].sortingOrder, 'Explicit');
  const shown = [...groups[0].options];
  assert.deepEqual(shown.map((option) => option.name), choices.map((choice) => choice.name));
  assert.deepEqual(shown.map((option) => option.typeDescriptor.defaultTypeNameDescriptor.targetType),
    choices.map((choice) => choice.type));
  assert.ok(shown[0].description.startsWith(versions), shown[0].description);
  for (const option of shown) {
    assert.equal(option.flagsToSet.size, 0);
    // Texts that read as sentences: a capital first, a full stop last, no sentence run into the next.
    assert.match(option.description, /^[A-Z].*\.$/s, option.description);
    assert.doesNotMatch(option.description, /[a-z]\.[A-Z]|\.\./, option.description);
  }
});

// Copies the option's files, as a mod manager does, from the archive to their places below
// `root`, which stands for the game's Data folder or a mod's own folder; returns their places.
const install = (option, root) =>
  [...option.installsToSet.filesWrapper.installs].map((entry) => {
    assert.equal(entry.tagName, 'file', entry.fileSource);
    const source = path.join(archive, normal(entry.fileSource));
    assert.ok(fs.existsSync(source), `${entry.fileSource} is not in the archive`);
    const destination = normal(entry.fileDestination ?? entry.fileSource);
    fs.mkdirSync(path.dirname(path.join(root, destination)), { recursive: true });
    fs.copyFileSync(source, path.join(root, destination));
    return destination;
  });

// A Windows program's output, its line ends as on Unix.
const wine = (folder, program, args) =>
  execFileSync(env('ORV_WINE_RUN'), [program, ...args], { cwd: folder, encoding: 'utf8', stdio: 'pipe' })
    .replaceAll('\r\n', '\n');

// Starts the real DLL in the stand-in game and asks, ashore, whether fast travel is allowed in an
// interior and outside: the settings' effect as a player sees it.
const play = (game) => {
  fs.copyFileSync(env('ORV_STANDIN_GAME'), path.join(game, 'Starfield.exe'));
  fs.copyFileSync(env('ORV_STEAM_API'), path.join(game, 'steam_api64.dll'));
  const out = wine(game, 'Starfield.exe', ['--send', '0', '--check', '1:true:present:ashore:interior',
    '--check', '1:true:present:ashore:exterior']);
  const answer = (cell) => out.match(new RegExp(`^check 1:true:present:ashore:${cell} -> (true|false) `, 'm'))?.[1];
  return { answers: { interior: answer('interior'), exterior: answer('exterior') }, out };
};
const allowed = ([interiors, outsideShip]) =>
  ({ interior: String(!interiors && !outsideShip), exterior: String(!outsideShip) });

const workFolder = (name) => {
  const folder = path.join(env('ORV_WORK'), name);
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  return folder;
};

for (const [index, choice] of choices.entries()) {
  test(`"${choice.name}" installs what it says, and the plug-in reads it so`, () => {
    const option = options().get(choice.name);
    assert.ok(option);
    const game = workFolder(`choice-${index + 1}`);
    const installed = install(option, path.join(game, 'Data'));
    const expected = choice.values ? [...everyChoice, settingsFile] : everyChoice;
    assert.deepEqual(installed.map((p) => p.toLowerCase()).sort(), expected.map((p) => p.toLowerCase()).sort());
    for (const file of everyChoice)
      assert.ok(fs.readFileSync(path.join(game, 'Data', file)).equals(fs.readFileSync(path.join(archive, 'Data', file))));

    const ini = path.join(game, 'Data', settingsFile);
    if (choice.values) {
      assert.equal(fs.readFileSync(ini, 'latin1'), settingsText(choice.values));
      // The page says what the file holds.
      assert.match(option.description, new RegExp(`bNoFastTravelInInteriors = ${choice.values[0]} and ` +
        `bNoFastTravelOutsideShip = ${choice.values[1]}\\.`));
      assert.equal(wine(game, env('ORV_FOMOD_TOOL'), ['read']),
        `bNoFastTravelInInteriors = ${choice.values[0]}\nbNoFastTravelOutsideShip = ${choice.values[1]}\n`);
    } else {
      assert.doesNotMatch(option.description, /= (true|false)/);
    }

    const values = choice.values ?? [false, false];
    const { answers, out } = play(game);
    assert.deepEqual(answers, allowed(values), out);
    // A present file stays as installed; without one the plug-in writes its defaults.
    assert.equal(fs.readFileSync(ini, 'latin1'), settingsText(values));
  });
}

test('the readme says what Orvelline is, which versions it loads on, where it comes from and how to check it', () => {
  const readme = fs.readFileSync(path.join(archive, 'Data', plugins, 'Orvelline-readme.txt'), 'latin1');
  assert.ok(readme.startsWith(`Orvelline ${env('ORV_VERSION')}\r\n`), readme);
  assert.doesNotMatch(readme, /[^\r]\n/, 'lines end in CR LF');
  assert.ok(readme.split('\r\n').every((line) => line.length <= 78), readme);
  const flowing = readme.replace(/\r\n */g, ' ');
  for (const said of [versions, 'bNoFastTravelInInteriors = true', 'bNoFastTravelOutsideShip = true',
    'not there yet, start the game once through SFSE', 'orvelline-check.exe', 'published with the repository',
    'MIT, in Orvelline-license.txt'])
    assert.ok(flowing.includes(said), `the readme does not say "${said}":\n${readme}`);
});

// The mod managers as their guides describe them, each with the steps a player takes.
//   install(option, mode)  runs the installer's choice (mode: how a mod that is there is updated)
//   start()                starts the game through the manager
//   settings()             the settings file the game reads, which the player edits
const managers = {
  // Each mod in a folder of its own; the game sees one Data folder merged from the mods and the
  // overwrite folder, which wins; a file made while the game runs lands in overwrite, and an
  // edit through the merged folder changes the copy that wins.
  'Mod Organizer 2': (root) => {
    const mod = path.join(root, 'mods', 'Orvelline');
    const overwrite = path.join(root, 'overwrite');
    const game = path.join(root, 'game');
    const files = (folder) => (fs.existsSync(folder)
      ? fs.readdirSync(folder, { recursive: true }).filter((f) => fs.statSync(path.join(folder, f)).isFile()) : []);
    return {
      install(option, mode) {
        if (mode === 'Replace') fs.rmSync(mod, { recursive: true, force: true });
        install(option, mod);
      },
      start() {
        const data = path.join(game, 'Data');
        fs.rmSync(data, { recursive: true, force: true });
        const origin = new Map();
        for (const folder of [mod, overwrite])
          for (const file of files(folder)) {
            fs.mkdirSync(path.dirname(path.join(data, file)), { recursive: true });
            fs.copyFileSync(path.join(folder, file), path.join(data, file));
            origin.set(file, { folder, bytes: fs.readFileSync(path.join(folder, file)) });
          }
        const played = play(game);
        for (const file of files(data)) {
          const bytes = fs.readFileSync(path.join(data, file));
          const from = origin.get(file);
          if (from?.bytes.equals(bytes)) continue;
          const target = path.join(from?.folder ?? overwrite, file);
          fs.mkdirSync(path.dirname(target), { recursive: true });
          fs.writeFileSync(target, bytes);
        }
        return played;
      },
      settings: () => [overwrite, mod].map((folder) => path.join(folder, settingsFile)).find((f) => fs.existsSync(f)),
      expectedSettings: path.join(overwrite, settingsFile),
    };
  },
  // Each mod staged in a folder of its own and deployed into Data with hard links; an update that
  // replaces the old version removes the old one's staged files and their deployed copies; a file
  // that no mod brought is not Vortex's.
  Vortex: (root) => {
    const staged = path.join(root, 'staging', 'Orvelline');
    const game = path.join(root, 'game');
    const data = path.join(game, 'Data');
    return {
      install(option) {
        if (fs.existsSync(staged)) {
          for (const file of fs.readdirSync(staged, { recursive: true }))
            if (fs.statSync(path.join(staged, file)).isFile()) fs.rmSync(path.join(data, file), { force: true });
          fs.rmSync(staged, { recursive: true });
        }
        for (const file of install(option, staged)) {
          fs.mkdirSync(path.dirname(path.join(data, file)), { recursive: true });
          fs.rmSync(path.join(data, file), { force: true });
          fs.linkSync(path.join(staged, file), path.join(data, file));
        }
      },
      start: () => play(game),
      settings: () => path.join(data, settingsFile),
      expectedSettings: path.join(data, settingsFile),
    };
  },
};

// The README's example, saved by an editor: fast travel only from the ship.
const edited = [false, true];
const updates = [
  { manager: 'Mod Organizer 2', mode: 'Replace' },
  { manager: 'Mod Organizer 2', mode: 'Merge' },
  { manager: 'Vortex', mode: 'replacing the old version' },
];
for (const { manager, mode } of updates) {
  test(`${manager}: an update (${mode}) choosing "${keep}" keeps the settings the player edited`, () => {
    const root = workFolder(`update-${manager}-${mode}`.replaceAll(' ', '-'));
    const mm = managers[manager](root);
    fs.mkdirSync(path.join(root, 'game'), { recursive: true });
    const recommended = options().get(keep);

    mm.install(recommended, mode);
    mm.start();
    // The plug-in wrote the file where no update reaches, and the player edits it there.
    assert.equal(mm.settings(), mm.expectedSettings);
    assert.equal(fs.readFileSync(mm.settings(), 'latin1'), settingsText([false, false]));
    fs.writeFileSync(mm.settings(), settingsText(edited));
    let played = mm.start();
    assert.deepEqual(played.answers, allowed(edited), played.out);

    mm.install(recommended, mode);
    played = mm.start();
    assert.equal(fs.readFileSync(mm.settings(), 'latin1'), settingsText(edited));
    assert.deepEqual(played.answers, allowed(edited), played.out);
  });
}
