// The archive's installer as a mod manager runs it, read by an independent fomod library: every
// choice on the page, the files each one places below the game's Data folder, and the settings
// the plug-in then reads from them, through its own reader and through the real DLL in the
// stand-in game; and each choice's updates as the README's "To update" tells them, by hand, in
// Mod Organizer 2 and in Vortex as their guides describe them, with the settings each way keeps
// or loses. The names, the game version and the settings come from the build (orv-fomod facts).
// Run by check-archive, which unpacks the archive and names what it built:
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

// A Windows program's output, its line ends as on Unix.
const wine = (folder, program, args) =>
  execFileSync(env('ORV_WINE_RUN'), [program, ...args], { cwd: folder, encoding: 'utf8', stdio: 'pipe' })
    .replaceAll('\r\n', '\n');

// "name value" lines: the release's names and its settings, as the build has them.
const factLines = wine(archive, env('ORV_FOMOD_TOOL'), ['facts']).trim().split('\n');
const facts = (name) => factLines.filter((line) => line.startsWith(`${name} `)).map((line) => line.slice(name.length + 1));
const fact = (name) => facts(name)[0];
const settings = facts('setting').map((line) => {
  const [section, key, value] = line.split(' ');
  return { section, key, default: value === 'true' };
});
assert.ok(settings.length > 0, factLines.join('\n'));

const plugins = fact('plugins_folder').replace(/^Data\//, '');
const settingsFile = `${plugins}/${fact('settings_file')}`;
// Every file the archive installs below the plug-ins folder.
const everyChoice = facts('installed').map((file) => `${plugins}/${file}`);

// The file the plug-in writes, byte for byte, with the given values: {key: value}.
const settingsText = (values) => {
  let text = '';
  let section;
  for (const setting of settings) {
    if (setting.section !== section) text += `[${(section = setting.section)}]\r\n`;
    text += `${setting.key} = ${values[setting.key]}\r\n`;
  }
  return text;
};
const defaults = Object.fromEntries(settings.map((s) => [s.key, s.default]));
// A rule's file: its setting true, the others false.
const ruleValues = (key) => Object.fromEntries(settings.map((s) => [s.key, s.key === key]));

const keep = `Set in ${fact('settings_file')}: keeps your settings`;

const versions = "Orvelline loads on Starfield 1.8.86.0 to 1.13.61.0 and is tested on " +
  `${fact('game')}. SFSE does not load it on 1.14.70.0 and later, today's 1.16.244.0 included: there it does nothing.`;

test('info.xml names the mod, its author, this release and the game versions it loads on', () => {
  const info = parseInfoDoc(xmlDocument('fomod/info.xml'));
  assert.ok(info);
  assert.equal(info.data.Name, 'Orvelline');
  assert.equal(info.data.Author, 'Corvenna');
  assert.equal(info.data.Version, fact('release'));
  assert.equal(info.data.Version, env('ORV_VERSION'));
  assert.ok(info.data.Description?.includes(versions), info.data.Description);
});

test('ModuleConfig.xml passes the ModuleConfig 5.0 rules', () => {
  execFileSync('xmllint', ['--noout', '--schema', path.join(here, 'ModuleConfig-5.0-subset.xsd'),
    path.join(archive, 'fomod/ModuleConfig.xml')], { stdio: 'pipe' });
});

// The choice that installs a rule's file names its setting by the file's folder, fomod/<key>/;
// the one that installs none is null.
const ruleOf = (option) => [...option.installsToSet.filesWrapper.installs]
  .map((entry) => normal(entry.fileSource).match(/^fomod\/([^/]+)\//)?.[1]).find(Boolean) ?? null;
const options = () => {
  const fomod = parseModuleDoc(xmlDocument('fomod/ModuleConfig.xml'));
  const group = [...[...fomod.steps][0].groups][0];
  return [...group.options];
};
const option = (rule) => options().find((o) => ruleOf(o) === rule);
// The choices as the page shows them: the one without a file, then one rule per setting.
const rules = [null, ...settings.map((s) => s.key)];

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
  assert.deepEqual(shown.map(ruleOf), rules);
  assert.equal(shown[0].name, keep);
  assert.equal(new Set(shown.map((o) => o.name)).size, shown.length, 'two choices share a name');
  assert.deepEqual(shown.map((o) => o.typeDescriptor.defaultTypeNameDescriptor.targetType),
    rules.map((rule) => (rule ? 'Optional' : 'Recommended')));
  assert.ok(shown[0].description.startsWith(versions), shown[0].description);
  for (const o of shown) {
    assert.equal(o.flagsToSet.size, 0);
    // Texts that read as sentences: a capital first, a full stop last, no sentence run into the next.
    assert.match(o.description, /^[A-Z].*\.$/s, o.description);
    assert.doesNotMatch(o.description, /[a-z]\.[A-Z]|\.\./, o.description);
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
// Where each setting, when true, refuses fast travel ashore, of the places play() asks about. A
// setting missing here fails one test, by name; the others then check the files alone.
const refuses = { bNoFastTravelInInteriors: ['interior'], bNoFastTravelOutsideShip: ['interior', 'exterior'] };
const unknown = settings.map((s) => s.key).filter((key) => !refuses[key]);
test('the test knows where each setting refuses fast travel', () => {
  assert.deepEqual(unknown, [], `add ${unknown.join(', ')} to refuses in ${path.basename(fileURLToPath(import.meta.url))}`);
});
const allowed = (values) => {
  const refused = new Set(settings.flatMap((s) => (values[s.key] ? refuses[s.key] : [])));
  return { interior: String(!refused.has('interior')), exterior: String(!refused.has('exterior')) };
};
// The game's answers are those of the values.
const playsBy = (played, values) => {
  if (unknown.length === 0) assert.deepEqual(played.answers, allowed(values), played.out);
};

const workFolder = (name) => {
  const folder = path.join(env('ORV_WORK'), name.replaceAll(/[^A-Za-z0-9]+/g, '-'));
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder, { recursive: true });
  return folder;
};
const read = (file) => fs.readFileSync(file, 'latin1');

for (const rule of rules) {
  test(`"${option(rule)?.name}" installs what it says, and the plug-in reads it so`, () => {
    const chosen = option(rule);
    assert.ok(chosen);
    const game = workFolder(`choice-${rule ?? 'none'}`);
    const installed = install(chosen, path.join(game, 'Data'));
    const expected = rule ? [...everyChoice, settingsFile] : everyChoice;
    assert.deepEqual(installed.map((p) => p.toLowerCase()).sort(), expected.map((p) => p.toLowerCase()).sort());
    for (const file of everyChoice)
      assert.ok(fs.readFileSync(path.join(game, 'Data', file)).equals(fs.readFileSync(path.join(archive, 'Data', file))));

    const ini = path.join(game, 'Data', settingsFile);
    const values = rule ? ruleValues(rule) : defaults;
    if (rule) {
      assert.equal(read(ini), settingsText(values));
      // The page says what the file holds.
      assert.ok(chosen.description.includes(`with ${settings.map((s) => `${s.key} = ${values[s.key]}`).join(' and ')}.`),
        chosen.description);
      assert.equal(wine(game, env('ORV_FOMOD_TOOL'), ['read']),
        settings.map((s) => `${s.key} = ${values[s.key]}\n`).join(''));
    } else {
      assert.doesNotMatch(chosen.description, /= (true|false)/);
    }

    playsBy(play(game), values);
    // A present file stays as installed; without one the plug-in writes its defaults.
    assert.equal(read(ini), settingsText(values));
  });
}

test('the readme says what Orvelline is, which versions it loads on, where it comes from and how to check it', () => {
  const readme = read(path.join(archive, 'Data', plugins, fact('readme_file')));
  assert.ok(readme.startsWith(`Orvelline ${fact('release')}\r\n`), readme);
  assert.doesNotMatch(readme, /[^\r]\n/, 'lines end in CR LF');
  assert.ok(readme.split('\r\n').every((line) => line.length <= 78), readme);
  const flowing = readme.replace(/\r\n */g, ' ');
  for (const said of [versions, ...settings.map((s) => `${s.key} = true`), 'not there yet, start the game once through SFSE',
    fact('check_file'), 'published with the repository', `MIT, in ${fact('license_file')}`, fact('notices_file'),
    'docs/store-and-proton.md'])
    assert.ok(flowing.includes(said), `the readme does not say "${said}":\n${readme}`);
  // The Steam launch options, on a line of their own, as the Steam Deck and Proton guide gives them.
  const guide = read(path.join(here, '..', '..', '..', 'docs', 'store-and-proton.md'));
  const launch = guide.match(/^ {4}(bash -c .* %command%)$/m)?.[1];
  assert.ok(launch, 'docs/store-and-proton.md gives no launch options');
  assert.ok(readme.includes(`\r\n    ${launch}\r\n`), `the readme does not give the launch options ${launch}:\n${readme}`);
});

// The ways of installing, as the managers' guides describe them, each with the steps a player
// takes. Each keeps the game folder in <root>/game.
//   install(option, mode)  installs the archive's choice; mode: how a mod that is there is updated
//   start()                starts the game as the player does, and returns play()'s answers
//   edit(text)             the player saves the settings file the game reads, as the README says
const managers = {
  // Each mod in a folder of its own; the game sees one Data folder merged from the mods and the
  // overwrite folder, which wins; a file made while the game runs lands in overwrite, and an
  // edit through the merged folder changes the copy that wins.
  'Mod Organizer 2': (root) => {
    const mod = path.join(root, 'mods', 'Orvelline');
    const overwrite = path.join(root, 'overwrite');
    const data = path.join(root, 'game', 'Data');
    const files = (folder) => (fs.existsSync(folder)
      ? fs.readdirSync(folder, { recursive: true }).filter((f) => fs.statSync(path.join(folder, f)).isFile()) : []);
    const winning = () => [overwrite, mod].map((f) => path.join(f, settingsFile)).find((f) => fs.existsSync(f));
    return {
      install(chosen, mode) {
        if (mode === 'Replace') fs.rmSync(mod, { recursive: true, force: true });
        install(chosen, mod);
      },
      start() {
        fs.rmSync(data, { recursive: true, force: true });
        const origin = new Map();
        for (const folder of [mod, overwrite])
          for (const file of files(folder)) {
            fs.mkdirSync(path.dirname(path.join(data, file)), { recursive: true });
            fs.copyFileSync(path.join(folder, file), path.join(data, file));
            origin.set(file, { folder, bytes: fs.readFileSync(path.join(folder, file)) });
          }
        const played = play(path.dirname(data));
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
      edit: (text) => fs.writeFileSync(winning(), text),
      // A usual tidy-up: the file edited in overwrite moved into the mod's own folder.
      'edited, then moved into the mod': (text) => {
        fs.writeFileSync(winning(), text);
        fs.mkdirSync(path.dirname(path.join(mod, settingsFile)), { recursive: true });
        fs.renameSync(path.join(overwrite, settingsFile), path.join(mod, settingsFile));
      },
      // The check's other way to keep a file of the mod's folder: into overwrite, which no update
      // of a mod touches.
      'edited, then moved into overwrite': (text) => {
        fs.writeFileSync(winning(), text);
        fs.mkdirSync(path.dirname(path.join(overwrite, settingsFile)), { recursive: true });
        fs.renameSync(path.join(mod, settingsFile), path.join(overwrite, settingsFile));
      },
    };
  },
  // Each mod staged in a folder of its own and deployed into Data with hard links, so an edit in
  // place edits the staged file too; an editor that saves by renaming a new file breaks the link,
  // which the next deployment shows as an external change. An update that replaces the old
  // version removes the old one's staged files and their deployed copies; a file that no mod
  // brought is not Vortex's.
  Vortex: (root) => {
    const staged = path.join(root, 'staging', 'Orvelline');
    const data = path.join(root, 'game', 'Data');
    const stagedFiles = () => (fs.existsSync(staged)
      ? fs.readdirSync(staged, { recursive: true }).filter((f) => fs.statSync(path.join(staged, f)).isFile()) : []);
    const deploy = (file) => {
      fs.mkdirSync(path.dirname(path.join(data, file)), { recursive: true });
      fs.rmSync(path.join(data, file), { force: true });
      fs.linkSync(path.join(staged, file), path.join(data, file));
    };
    return {
      install(chosen) {
        for (const file of stagedFiles()) fs.rmSync(path.join(data, file), { force: true });
        fs.rmSync(staged, { recursive: true, force: true });
        for (const file of install(chosen, staged)) deploy(file);
      },
      start: () => play(path.dirname(data)),
      edit: (text) => fs.writeFileSync(path.join(data, settingsFile), text),
      // Saved by a new file renamed over the old, then "External Changes" at the next
      // deployment, answered by keeping the change: it is copied back into the mod.
      'saved by renaming, the change kept': (text) => {
        const file = path.join(data, settingsFile);
        fs.writeFileSync(`${file}.tmp`, text);
        fs.renameSync(`${file}.tmp`, file);
        for (const f of stagedFiles()) {
          const [deployed, source] = [path.join(data, f), path.join(staged, f)];
          if (fs.existsSync(deployed) && fs.statSync(deployed).ino !== fs.statSync(source).ino) {
            fs.copyFileSync(deployed, source);
            deploy(f);
          }
        }
      },
    };
  },
  // The archive unpacked into the game folder, an update unpacked over it; a rule's file is
  // copied from the archive's fomod folder, as the README says.
  'by hand': (root) => {
    const game = path.join(root, 'game');
    return {
      install(chosen) {
        for (const file of everyChoice) {
          fs.mkdirSync(path.dirname(path.join(game, 'Data', file)), { recursive: true });
          fs.copyFileSync(path.join(archive, 'Data', file), path.join(game, 'Data', file));
        }
        const rule = ruleOf(chosen);
        if (rule) fs.copyFileSync(path.join(archive, 'fomod', rule, fact('settings_file')), path.join(game, 'Data', settingsFile));
      },
      start: () => play(game),
      edit: (text) => fs.writeFileSync(path.join(game, 'Data', settingsFile), text),
    };
  },
};

// Each update the README's "To update" tells, with what it says becomes of the settings:
//   first   the choice installed first (null: the one that installs no settings file; 'rule':
//           each rule in turn)
//   edited  how the player changed the settings after the first start, if at all: 'edited' in
//           the file the game reads, as the README says, or a step of the manager's own
//   mode    how the update replaces the mod that is there (Mod Organizer 2's question)
//   then    the choice taken at the update: 'keep' or 'same'
//   aside   the edited file copied aside before the update and put back into the game's
//           Data folder after it
//   result  'kept': the game reads the settings as they were; 'lost': what the update installs
const updates = [
  { manager: 'Mod Organizer 2', first: null, edited: 'edited', mode: 'Replace', then: 'keep', result: 'kept' },
  { manager: 'Mod Organizer 2', first: null, edited: 'edited', mode: 'Merge', then: 'keep', result: 'kept' },
  { manager: 'Mod Organizer 2', first: null, edited: 'edited, then moved into the mod', mode: 'Replace', then: 'keep', result: 'lost' },
  { manager: 'Mod Organizer 2', first: null, edited: 'edited, then moved into the mod', mode: 'Merge', then: 'keep', result: 'kept' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: null, mode: 'Replace', then: 'keep', result: 'lost' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: null, mode: 'Replace', then: 'same', result: 'kept' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: null, mode: 'Merge', then: 'keep', result: 'kept' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: null, mode: 'Merge', then: 'same', result: 'kept' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: 'edited', mode: 'Replace', then: 'keep', result: 'lost' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: 'edited', mode: 'Replace', then: 'same', result: 'lost' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: 'edited', mode: 'Merge', then: 'same', result: 'lost' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: 'edited', mode: 'Merge', then: 'keep', result: 'kept' },
  { manager: 'Mod Organizer 2', first: 'rule', edited: 'edited, then moved into overwrite', mode: 'Replace', then: 'keep',
    result: 'kept' },
  { manager: 'Vortex', first: null, edited: 'edited', mode: 'replacing the old version', then: 'keep', result: 'kept' },
  { manager: 'Vortex', first: 'rule', edited: null, mode: 'replacing the old version', then: 'keep', result: 'lost' },
  { manager: 'Vortex', first: 'rule', edited: null, mode: 'replacing the old version', then: 'same', result: 'kept' },
  { manager: 'Vortex', first: 'rule', edited: 'edited', mode: 'replacing the old version', then: 'same', result: 'lost' },
  { manager: 'Vortex', first: 'rule', edited: 'edited', mode: 'replacing the old version', then: 'keep', result: 'lost' },
  { manager: 'Vortex', first: 'rule', edited: 'saved by renaming, the change kept', mode: 'replacing the old version',
    then: 'keep', result: 'lost' },
  { manager: 'Vortex', first: 'rule', edited: 'edited', mode: 'replacing the old version', then: 'keep', aside: true,
    result: 'kept' },
  { manager: 'by hand', first: null, edited: 'edited', mode: 'unpacked over', then: 'keep', result: 'kept' },
  { manager: 'by hand', first: 'rule', edited: null, mode: 'unpacked over', then: 'keep', result: 'kept' },
  { manager: 'by hand', first: 'rule', edited: 'edited', mode: 'unpacked over', then: 'keep', result: 'kept' },
];
// The README's example edit: every setting the other way round from what the choice installed.
const flipped = (values) => Object.fromEntries(settings.map((s) => [s.key, !values[s.key]]));
for (const [index, row] of updates.entries())
  for (const first of row.first === 'rule' ? settings.map((s) => s.key) : [null]) {
    const name = `${row.manager}: installed with "${option(first)?.name}", ${row.edited ?? 'not edited'}, ` +
      `updated (${row.mode}${row.aside ? ', the file copied aside and back' : ''}) choosing ` +
      `${row.then === 'keep' ? `"${keep}"` : 'the same rule'}: the settings are ${row.result}`;
    test(name, () => {
      // Short: Wine cannot start in a long path.
      const root = workFolder(`update-${index + 1}-${first ?? 'none'}`);
      const game = path.join(root, 'game');
      fs.mkdirSync(game, { recursive: true });
      const mm = managers[row.manager](root);
      mm.install(option(first), row.mode);
      let played = mm.start();
      const installed = first ? ruleValues(first) : defaults;
      // The plug-in wrote its defaults where there was no file, and the game reads the choice.
      const ini = path.join(game, 'Data', settingsFile);
      assert.equal(read(ini), settingsText(installed));
      playsBy(played, installed);

      let before = installed;
      if (row.edited) {
        before = flipped(installed);
        (mm[row.edited] ?? mm.edit)(settingsText(before));
        played = mm.start();
        assert.equal(read(ini), settingsText(before));
        playsBy(played, before);
      }
      const aside = row.aside ? read(ini) : null;

      const next = row.then === 'keep' ? null : first;
      mm.install(option(next), row.mode);
      if (aside !== null) fs.writeFileSync(ini, aside);
      played = mm.start();
      const expected = row.result === 'kept' ? before : (next ? ruleValues(next) : defaults);
      assert.equal(read(ini), settingsText(expected));
      playsBy(played, expected);
    });
  }
