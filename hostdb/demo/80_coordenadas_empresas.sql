-- Start of the route pictures: the companies' coordinates (company 6 has none).
UPDATE norva_fis.empresa SET latitude = '-23.6090', longitude = '-46.6960' WHERE codigo_empresa = 1;
UPDATE norva_fis.empresa SET latitude = '-22.9056', longitude = '-47.0608' WHERE codigo_empresa = 2;
UPDATE norva_fis.empresa SET latitude = '-25.5163', longitude = '-49.2310' WHERE codigo_empresa = 3;
UPDATE norva_fis.empresa SET latitude = '-19.9320', longitude = '-43.9380' WHERE codigo_empresa = 4;
UPDATE norva_fis.empresa SET latitude = '-16.7060', longitude = '-49.2640' WHERE codigo_empresa = 5;
UPDATE norva_fis.empresa SET latitude = '-15.6010', longitude = '-56.0970' WHERE codigo_empresa = 7;
